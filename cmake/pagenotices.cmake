# Puts the notices of the code Emscripten builds into the page in a comment
# after its first line, so that the page carries them wherever it is
# copied alone.
#   cmake -DIN=bundled.html -DNOTICES=cmake/notices/page.txt -DOUT=velmodb.html -P cmake/pagenotices.cmake
file(READ "${IN}" page)
file(READ "${NOTICES}" notices)
string(FIND "${notices}" "-->" ends)
if(NOT ends EQUAL -1)
  message(FATAL_ERROR "${NOTICES} would end the comment that holds it")
endif()
string(FIND "${page}" "\n" first)
math(EXPR first "${first} + 1")
string(SUBSTRING "${page}" 0 ${first} head)
string(SUBSTRING "${page}" ${first} -1 rest)
file(WRITE "${OUT}" "${head}<!--\n${notices}-->\n${rest}")
