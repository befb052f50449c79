# The browser suite (tests/web): the page built by Emscripten into
# build-web/, played in headless Chromium and compared with this build's
# headless screenshot tool. One CTest test per file (web.page,
# web.devices, ...), label e2e like the window's tests.
if(TARGET qv_screenshot)
  file(GLOB QV_WEB_TEST_FILES RELATIVE ${PROJECT_SOURCE_DIR}/tests/web
       CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/web/*.test.mjs)
  foreach(file IN LISTS QV_WEB_TEST_FILES)
    string(REGEX REPLACE "\\.test\\.mjs$" "" name "${file}")
    add_test(NAME web.${name} COMMAND bash ${PROJECT_SOURCE_DIR}/tests/web/run.sh ${file})
    set_tests_properties(web.${name} PROPERTIES
      LABELS "e2e;web" TIMEOUT 300 RUN_SERIAL TRUE
      ENVIRONMENT "QV_SCREENSHOT=$<TARGET_FILE:qv_screenshot>")
  endforeach()
else()
  message(SEND_ERROR "the browser suite needs the screenshot tool (libpng)")
endif()
