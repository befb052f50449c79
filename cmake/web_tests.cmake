# The browser suite (tests/web): the page built by Emscripten into
# build-web/, played in headless Chromium and compared with this build's
# headless screenshot tool. Label e2e, like the window's tests.
if(TARGET qv_screenshot)
  add_test(NAME web.browser COMMAND bash ${PROJECT_SOURCE_DIR}/tests/web/run.sh)
  set_tests_properties(web.browser PROPERTIES
    LABELS "e2e;web" TIMEOUT 400 RUN_SERIAL TRUE
    ENVIRONMENT "QV_SCREENSHOT=$<TARGET_FILE:qv_screenshot>")
else()
  message(SEND_ERROR "the browser suite needs the screenshot tool (libpng)")
endif()
