# Installation the way Debian lays out games, relocatable: the program in
# <prefix>/games finds its data in ../share/games/quarvellon. `cpack -G DEB`
# makes the Debian package of the same tree.

set(QV_APP_ID "org.quarvellon.Quarvellon" CACHE STRING
    "AppStream component id, also the desktop entry's name")
set(QV_SCREENSHOT_URL "https://quarvellon.example/screenshots" CACHE STRING
    "Web folder holding docs/menu.png and docs/game.png, for the AppStream screenshots")
set(QV_ICON_SIZES 16 22 24 32 48 64 128 256)

set(QV_GAMES_DIR games)
set(QV_DATA_DIR share/games/quarvellon)
set(QV_DOC_DIR share/doc/quarvellon)
set(QV_PKG_DIR ${PROJECT_BINARY_DIR}/packaging)

# Icons: the game's own peg, drawn headless and written at each size.
add_executable(mkicon tools/mkicon.cpp)
target_link_libraries(mkicon PRIVATE qv_game qv_png)
set_target_properties(mkicon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
set(QV_ICONS)
foreach(size IN LISTS QV_ICON_SIZES)
  list(APPEND QV_ICONS ${QV_PKG_DIR}/icons/${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${QV_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_PKG_DIR}/icons
  COMMAND mkicon ${QV_PKG_DIR}/icons ${QV_ICON_SIZES}
  DEPENDS mkicon
  COMMENT "Drawing the icons"
  VERBATIM)

# The manual page and the changelog, compressed as Debian wants them.
configure_file(packaging/quarvellon.6.in ${QV_PKG_DIR}/quarvellon.6 @ONLY)
configure_file(packaging/quarvellon.metainfo.xml.in ${QV_PKG_DIR}/${QV_APP_ID}.metainfo.xml @ONLY)
add_custom_command(
  OUTPUT ${QV_PKG_DIR}/quarvellon.6.gz
  COMMAND gzip -9nf -k ${QV_PKG_DIR}/quarvellon.6
  DEPENDS ${QV_PKG_DIR}/quarvellon.6
  VERBATIM)
add_custom_command(
  OUTPUT ${QV_PKG_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${QV_PKG_DIR}/changelog
  COMMAND gzip -9nf ${QV_PKG_DIR}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(qv_install_files ALL
  DEPENDS ${QV_ICONS} ${QV_PKG_DIR}/quarvellon.6.gz ${QV_PKG_DIR}/changelog.gz)

install(TARGETS quarvellon RUNTIME DESTINATION ${QV_GAMES_DIR})
install(FILES BOLD.CHR DESTINATION ${QV_DATA_DIR})
# The desktop entry names the program by its installed path, so a tree
# installed into any prefix starts from the menu.
install(CODE "
  set(QV_EXEC \"\${CMAKE_INSTALL_PREFIX}/${QV_GAMES_DIR}/quarvellon\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/quarvellon.desktop.in\"
                 \"${QV_PKG_DIR}/${QV_APP_ID}.desktop\" @ONLY)")
install(FILES ${QV_PKG_DIR}/${QV_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${QV_PKG_DIR}/${QV_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${QV_PKG_DIR}/quarvellon.6.gz DESTINATION share/man/man6)
foreach(size IN LISTS QV_ICON_SIZES)
  install(FILES ${QV_PKG_DIR}/icons/${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quarvellon.png)
endforeach()
install(FILES packaging/copyright ${QV_PKG_DIR}/changelog.gz DESTINATION ${QV_DOC_DIR})

# cpack -G DEB (in the build folder): quarvellon_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME quarvellon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quarvellon developers")
set(CPACK_PACKAGE_CONTACT "Quarvellon developers <developers@quarvellon.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "code-breaking game with coloured pegs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The computer hides a row of coloured pegs; the player drags colours into
the holes of the current row and has the row scored with black and white
key pegs. Two difficulties (four holes and eight colours, six holes and
twelve colours) each keep a top-ten table. The 640 x 480, 16-colour
picture is scaled by whole numbers, in a window or full screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
# Reproducible: members in a fixed order and format, every file stamped with
# the tree's SOURCE_DATE_EPOCH (cmake/cpack_project.cmake).
set(CPACK_DEBIAN_ARCHIVE_TYPE gnutar)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_QV_SOURCE_DIR ${PROJECT_SOURCE_DIR})

# cmake --build build --target package_source: quarvellon-<version>.tar.gz,
# the files the version control lists (cmake/source_files.cmake prunes the
# staged tree); the build folders and node_modules are not even copied.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME quarvellon-${PROJECT_VERSION})
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" qv_src_re "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" qv_bin_re "${PROJECT_BINARY_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
  "/\\.git/" "/node_modules/" "/__pycache__/" "^${qv_src_re}/build[^/]*/" "^${qv_bin_re}/")
include(CPack)
