# D-browser: the browser build is the port's own; the page keeps the scores.
# The browser build (Emscripten): index.html, quarvellon.js, quarvellon.wasm
# and quarvellon.data (BOLD.CHR), the service worker sw.js, the manifest and
# the icons in the build folder, each beside its .br and .gz copies.
# The program runs under ASYNCIFY: the wait primitive suspends it on a
# promise, so the game's polling loops run unchanged.
# The codes the page sends (keys, key places, record kinds), generated from
# the headers that define them.
set(QV_WEB_CODES ${PROJECT_BINARY_DIR}/web_codes.js)
set(QV_WEB_CODE_HEADERS platform/backends/kit/keys.h platform/machine/pc_keys.h
    platform/backends/browser/web_backend.h)
list(TRANSFORM QV_WEB_CODE_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/)
add_custom_command(OUTPUT ${QV_WEB_CODES}
  COMMAND node ${PROJECT_SOURCE_DIR}/tools/web_codes.mjs ${QV_WEB_CODES} ${QV_WEB_CODE_HEADERS}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/web_codes.mjs ${QV_WEB_CODE_HEADERS}
  VERBATIM)
add_custom_target(qv_web_codes DEPENDS ${QV_WEB_CODES})
add_executable(quarvellon_web
  platform/backends/browser/web_backend.cpp
  app/entry/web_main.cpp)
target_link_libraries(quarvellon_web PRIVATE qv_game)
add_dependencies(quarvellon_web qv_web_codes)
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
  -sEXPORTED_FUNCTIONS=_main,_qv_upload,_qv_typed_code,_malloc,_free
  -sFORCE_FILESYSTEM
  -lidbfs.js
  "SHELL:--pre-js ${QV_WEB_CODES}"
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/page.js"
  --preload-file ${PROJECT_SOURCE_DIR}/BOLD.CHR@/BOLD.CHR)
add_custom_command(TARGET quarvellon_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DJS=$<TARGET_FILE:quarvellon_web>
          -DDATA=${PROJECT_BINARY_DIR}/quarvellon.data -P ${PROJECT_SOURCE_DIR}/cmake/web_uuid.cmake
  VERBATIM)
set_property(TARGET quarvellon_web APPEND PROPERTY LINK_DEPENDS
  ${QV_WEB_CODES} ${PROJECT_SOURCE_DIR}/web/page.js ${PROJECT_SOURCE_DIR}/BOLD.CHR)
# The page, its service worker and manifest named with the build's hash,
# the icons (drawn by tools/mkicon, kept in web/icons) and the compressed
# copies of every file.
set(QV_WEB_SOURCES index.html sw.js manifest.webmanifest
    icons/icon-192.png icons/icon-512.png icons/icon-maskable-512.png)
list(TRANSFORM QV_WEB_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/web/)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/index.html ${PROJECT_BINARY_DIR}/sw.js
  COMMAND node ${PROJECT_SOURCE_DIR}/tools/web_release.mjs ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
  DEPENDS quarvellon_web ${QV_WEB_SOURCES} ${PROJECT_SOURCE_DIR}/tools/web_release.mjs
  VERBATIM)
add_custom_target(qv_web_page ALL DEPENDS ${PROJECT_BINARY_DIR}/index.html)
