# The web build (Emscripten): each program twice from the same core, as a
# Node.js script that acts on the real file system (the tests run the
# end-to-end suite against them) and as a module of the offline page, where
# it runs on an in-memory file system inside a Web Worker. The page is one
# file, velmodb.html, with every script, style and module inlined.

# A program's exit must flush its streams; sources of any size fit.
set(VELMODB_WEB_LINK -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
set(modules)
set(page_maps)
if(NOT PYTHON3)
  message(FATAL_ERROR "python3 is missing: the page's notices are derived from what it links (package python3)")
endif()
foreach(program ${VELMODB_PROGRAMS})
  string(TOUPPER ${program} entry)
  set_target_properties(${program} PROPERTIES SUFFIX .js)
  target_link_options(${program} PRIVATE ${VELMODB_WEB_LINK} -sNODERAWFS=1 -sENVIRONMENT=node)

  add_executable(${program}_page src/${entry}.cpp)
  target_link_libraries(${program}_page PRIVATE velmo_core)
  set_target_properties(${program}_page PROPERTIES SUFFIX .js)
  target_link_options(${program}_page PRIVATE ${VELMODB_WEB_LINK} -sENVIRONMENT=worker -sMODULARIZE=1
    -sEXPORT_NAME=${program}Module -sINVOKE_RUN=0 -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']" -Wl,--print-map)
  # emcc passes wasm-ld no -Map: the map it prints is kept instead.
  set_target_properties(${program}_page PROPERTIES CXX_LINKER_LAUNCHER
    "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs;${PYTHON3};${PROJECT_SOURCE_DIR}/cmake/notices.py;map;${PROJECT_BINARY_DIR}/maps/${program}_page.map")
  list(APPEND page_maps ${PROJECT_BINARY_DIR}/maps/${program}_page.map)
  list(APPEND modules ${program} $<TARGET_FILE:${program}_page>
       $<TARGET_FILE_DIR:${program}_page>/${program}_page.wasm)
endforeach()

set(web ${PROJECT_SOURCE_DIR}/web)
# What the page reads as the core defines it (the character set, a record's
# layout, VelmoLayout's comment before a puzzle): a module written by the core.
add_executable(velmo_core_js web/core.cpp)
target_link_libraries(velmo_core_js PRIVATE velmo_core)
target_link_options(velmo_core_js PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node)
set(core_js ${PROJECT_BINARY_DIR}/core.js)
add_custom_command(OUTPUT ${core_js}
  COMMAND node --no-experimental-fetch $<TARGET_FILE:velmo_core_js> ${core_js}
  DEPENDS velmo_core_js
  COMMENT "Writing the page's core module")

# The page's script: its modules from page.js on, in the order their imports
# give. The notices of what Emscripten builds in go at the top, in a comment.
file(GLOB scripts CONFIGURE_DEPENDS ${web}/*.js)
list(REMOVE_ITEM scripts ${web}/bundle.js ${web}/worker.js)
file(GLOB notice_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/notices/*.txt)
set(linked ${PROJECT_BINARY_DIR}/notices/linked.txt)
add_custom_command(OUTPUT ${linked}
  COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/notices.py linked ${linked} --glue ${page_maps}
  DEPENDS VelmoDB_page VelmoDump_page VelmoCheck_page VelmoLayout_page ${PROJECT_SOURCE_DIR}/cmake/notices.py ${notice_files}
  COMMENT "Finding what the page links in" VERBATIM)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/velmodb.html
  COMMAND node ${web}/bundle.js ${PROJECT_BINARY_DIR}/velmodb-bundled.html ${web}/page.html ${web}/page.css
          ${web}/worker.js ${VELMODB_VERSION} ${web}/page.js ${core_js} -- ${modules}
  COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/notices.py page ${PROJECT_BINARY_DIR}/velmodb.html ${linked}
          ${PROJECT_BINARY_DIR}/velmodb-bundled.html
  DEPENDS ${web}/bundle.js ${web}/page.html ${web}/page.css ${scripts} ${core_js} ${web}/worker.js ${linked}
          ${PROJECT_SOURCE_DIR}/cmake/notices.py ${notice_files}
          VelmoDB_page VelmoDump_page VelmoCheck_page VelmoLayout_page
  COMMENT "Bundling velmodb.html")
add_custom_target(velmodb_page ALL DEPENDS ${PROJECT_BINARY_DIR}/velmodb.html)
