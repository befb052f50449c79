# The browser build (Emscripten): index.html, quarvellon.js, quarvellon.wasm
# and quarvellon.data (BOLD.CHR) in the build folder, served as they are.
# The program runs under ASYNCIFY: the wait primitive suspends it on a
# promise, so the game's polling loops run unchanged.
add_executable(quarvellon_web
  platform/web_backend.cpp
  platform/web_keys.cpp
  platform/web_main.cpp
  platform/web_scores.cpp)
target_link_libraries(quarvellon_web PRIVATE qv_game)
set_target_properties(quarvellon_web PROPERTIES
  OUTPUT_NAME quarvellon
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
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
add_custom_command(TARGET quarvellon_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/web/index.html
          ${PROJECT_BINARY_DIR}/index.html)
