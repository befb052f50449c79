# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE).
# Every file of a package is stamped with the tree's SOURCE_DATE_EPOCH, which
# CPack's archives honour; the source package holds exactly the tree's files.
include("${CPACK_QV_SOURCE_DIR}/cmake/source_date.cmake")
qv_source_date_epoch("${CPACK_QV_SOURCE_DIR}" epoch)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
if(CPACK_INSTALLED_DIRECTORIES)
  # The source tree at the top of the archive, not under the binary
  # package's /usr.
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_QV_SOURCE_DIR}/cmake/source_files.cmake")
endif()
