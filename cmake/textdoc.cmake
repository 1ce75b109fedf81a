# Writes a document as Windows plain text, CR LF line ends: a man page
# rendered by groff (MAN set), or a text file as it is.
#   cmake -DIN=... -DOUT=... [-DMAN=1 -DGROFF=...] -P textdoc.cmake
if(MAN)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${IN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not render ${IN}")
  endif()
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
