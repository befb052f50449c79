# Developer tools.
# tools/screenshot SCRIPT OUTDIR: headless run saving PNG snapshots.
add_executable(qv_screenshot tools/screenshot.cpp)
target_link_libraries(qv_screenshot PRIVATE qv_game qv_png)
set_target_properties(qv_screenshot PROPERTIES
  OUTPUT_NAME screenshot
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
