# The Windows program and its two packages (cross-built: ./windows.sh).
#  - quarvellon.exe: a GUI program (no console window of its own) with its
#    icon, version resource and manifest; the C++ runtime, libgcc,
#    winpthread (-static, CMakeLists.txt), libpng and zlib linked in, so it
#    needs SDL2.dll and the system's DLLs only. SDL2.dll is copied beside it.
#  - target windows_packages: quarvellon-<version>-windows-x86_64.zip and
#    quarvellon-<version>-windows-x86_64-setup.exe (NSIS), both reproducible:
#    no time stamp in the programs, every file of the zip stamped with the
#    tree's SOURCE_DATE_EPOCH, in a fixed order.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(${PROJECT_SOURCE_DIR}/cmake/source_date.cmake)
qv_source_date_epoch(${PROJECT_SOURCE_DIR} QV_SOURCE_DATE_EPOCH)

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
find_program(QV_MAKENSIS makensis)
set(QV_STAGE ${QV_WIN_DIR}/stage)
set(QV_NOTICES ${QV_WINDOWS_DEPS}/notices)
set(QV_ZIP ${PROJECT_BINARY_DIR}/${QV_PACKAGE_BASE}.zip)
set(QV_SETUP ${PROJECT_BINARY_DIR}/${QV_PACKAGE_BASE}-setup.exe)
configure_file(${QV_WIN_SRC}/README.txt.in ${QV_WIN_DIR}/README.txt @ONLY)
configure_file(${QV_WIN_SRC}/installer.nsi.in ${QV_WIN_DIR}/installer.nsi @ONLY)

add_custom_command(
  OUTPUT ${QV_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QV_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_STAGE}/notices
  COMMAND ${CMAKE_STRIP} --strip-all -o ${QV_STAGE}/quarvellon.exe $<TARGET_FILE:quarvellon>
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:SDL2::SDL2> ${QV_STAGE}/SDL2.dll
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/BOLD.CHR ${QV_STAGE}/BOLD.CHR
  COMMAND Python3::Interpreter ${QV_WIN_SRC}/make_zip.py --stage ${QV_STAGE}
          --readme ${QV_WIN_DIR}/README.txt --license ${PROJECT_SOURCE_DIR}/LICENSE
          --copyright ${PROJECT_SOURCE_DIR}/packaging/copyright --notices ${QV_NOTICES}
          --epoch ${QV_SOURCE_DATE_EPOCH} --top ${QV_PACKAGE_BASE} --zip ${QV_ZIP}
  DEPENDS quarvellon ${QV_WIN_SRC}/make_zip.py ${QV_WIN_DIR}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_SOURCE_DIR}/BOLD.CHR
  COMMENT "Packing ${QV_PACKAGE_BASE}.zip"
  VERBATIM)
set(QV_PACKAGES ${QV_ZIP})
if(QV_MAKENSIS)
  add_custom_command(
    OUTPUT ${QV_SETUP}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QV_SOURCE_DATE_EPOCH}
            ${QV_MAKENSIS} -V2 -NOCD "-DSTAGE=${QV_STAGE}" "-DOUTFILE=${QV_SETUP}"
            "-DICON=${QV_WIN_DIR}/quarvellon.ico" ${QV_WIN_DIR}/installer.nsi
    DEPENDS ${QV_ZIP} ${QV_WIN_DIR}/installer.nsi ${QV_WIN_DIR}/quarvellon.ico
    COMMENT "Making ${QV_PACKAGE_BASE}-setup.exe"
    VERBATIM)
  list(APPEND QV_PACKAGES ${QV_SETUP})
else()
  message(STATUS "makensis not found: no installer (scripts/deps.sh windows installs nsis)")
endif()
add_custom_target(windows_packages DEPENDS ${QV_PACKAGES})
