# The Windows program and its two packages (cross-built: ./windows.sh).
#  - quarvellon.exe: a GUI program (no console window of its own) with its
#    icon, version resource and manifest; the C++ runtime, libgcc,
#    winpthread (-static, CMakeLists.txt), libpng and zlib linked in, so it
#    needs SDL2.dll and the system's DLLs only. SDL2.dll is copied beside it.
#  - target windows_packages: quarvellon-<version>-windows-x86_64.zip and
#    quarvellon-<version>-windows-x86_64-setup.exe (NSIS), both reproducible
#    (cmake/windows_package.cmake): no time but the tree's SOURCE_DATE_EPOCH
#    in them, the zip's files in a fixed order.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QV_WIN_DIR ${PROJECT_BINARY_DIR}/windows)
set(QV_WIN_SRC ${PROJECT_SOURCE_DIR}/packaging/windows)
set(QV_PACKAGE_BASE quarvellon-${PROJECT_VERSION}-windows-x86_64)

# The icon: the peg of tools/mkicon (run under Wine) at each size, in one
# .ico file.
add_executable(mkicon tools/mkicon.cpp)
target_link_libraries(mkicon PRIVATE qv_game qv_png)
set_target_properties(mkicon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
set(QV_ICO_SIZES 16 20 24 32 40 48 64 256)
set(QV_ICO_PNGS)
foreach(size IN LISTS QV_ICO_SIZES)
  list(APPEND QV_ICO_PNGS ${QV_WIN_DIR}/icons/${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${QV_WIN_DIR}/quarvellon.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_WIN_DIR}/icons
  COMMAND mkicon ${QV_WIN_DIR}/icons ${QV_ICO_SIZES}
  COMMAND Python3::Interpreter ${QV_WIN_SRC}/make_ico.py ${QV_WIN_DIR}/quarvellon.ico ${QV_ICO_PNGS}
  DEPENDS mkicon ${QV_WIN_SRC}/make_ico.py
  COMMENT "Drawing the icon"
  VERBATIM)

# The resource: icon, manifest, version.
string(REPLACE "." "," QV_VERSION_COMMAS "${PROJECT_VERSION}")
configure_file(${QV_WIN_SRC}/quarvellon.rc.in ${QV_WIN_DIR}/quarvellon.rc @ONLY)
configure_file(${QV_WIN_SRC}/quarvellon.manifest.in ${QV_WIN_DIR}/quarvellon.manifest @ONLY)
set_source_files_properties(${QV_WIN_DIR}/quarvellon.rc PROPERTIES
  OBJECT_DEPENDS "${QV_WIN_DIR}/quarvellon.ico;${QV_WIN_DIR}/quarvellon.manifest")
target_sources(quarvellon PRIVATE ${QV_WIN_DIR}/quarvellon.rc)

set_target_properties(quarvellon PROPERTIES WIN32_EXECUTABLE ON)
target_link_libraries(quarvellon PRIVATE shell32 ole32)
add_custom_command(TARGET quarvellon POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:SDL2::SDL2> $<TARGET_FILE_DIR:quarvellon>/SDL2.dll)

# --- The packages ------------------------------------------------------------
# Made on demand (cmake --build DIR --target windows_packages), like cpack,
# and every time, so that their stamps follow the tree's last commit.
find_program(QV_MAKENSIS makensis)
if(NOT QV_MAKENSIS)
  message(STATUS "makensis not found: no installer (scripts/deps.sh windows installs nsis)")
endif()
configure_file(${QV_WIN_SRC}/README.txt.in ${QV_WIN_DIR}/README.txt @ONLY)
configure_file(${QV_WIN_SRC}/installer.nsi.in ${QV_WIN_DIR}/installer.nsi @ONLY)
add_custom_target(windows_packages
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DEXE=$<TARGET_FILE:quarvellon>
          -DDLL=$<TARGET_FILE:SDL2::SDL2> -DSTRIP=${CMAKE_STRIP} -DPYTHON=${Python3_EXECUTABLE}
          -DSTAGE=${QV_WIN_DIR}/stage -DNOTICES=${QV_WINDOWS_DEPS}/notices -DREADME=${QV_WIN_DIR}/README.txt
          -DTOP=${QV_PACKAGE_BASE} -DZIP=${PROJECT_BINARY_DIR}/${QV_PACKAGE_BASE}.zip
          -DMAKENSIS=${QV_MAKENSIS} -DNSI=${QV_WIN_DIR}/installer.nsi -DICON=${QV_WIN_DIR}/quarvellon.ico
          -DSETUP=${PROJECT_BINARY_DIR}/${QV_PACKAGE_BASE}-setup.exe
          -P ${PROJECT_SOURCE_DIR}/cmake/windows_package.cmake
  DEPENDS quarvellon
  VERBATIM)
