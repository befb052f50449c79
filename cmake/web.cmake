# D-browser: the browser build is the port's own; the page keeps the scores.
# The browser build (Emscripten): index.html, quarvellon.js, quarvellon.wasm
# and quarvellon.data (BOLD.CHR) in the build folder, served as they are.
# The program runs under ASYNCIFY: the wait primitive suspends it on a
# promise, so the game's polling loops run unchanged.
add_executable(quarvellon_web
  platform/web_backend.cpp
  platform/web_main.cpp
  platform/web_scores.cpp)
target_link_libraries(quarvellon_web PRIVATE qv_game)
set_target_properties(quarvellon_web PROPERTIES
  OUTPUT_NAME quarvellon
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
  # Debian's emcc finds its JavaScript optimisers through NODE_PATH.
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
target_link_options(quarvellon_web PRIVATE
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_qv_upload,_malloc,_free
  -sFORCE_FILESYSTEM
  -lidbfs.js
  --pre-js ${PROJECT_SOURCE_DIR}/web/page.js
  --preload-file ${PROJECT_SOURCE_DIR}/BOLD.CHR@/BOLD.CHR)
set_property(TARGET quarvellon_web APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/web/page.js ${PROJECT_SOURCE_DIR}/BOLD.CHR)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_BINARY_DIR}/index.html
  DEPENDS ${PROJECT_SOURCE_DIR}/web/index.html
  VERBATIM)
add_custom_target(qv_web_page ALL DEPENDS ${PROJECT_BINARY_DIR}/index.html)
