# Reproducible builds: the same commit gives the same bytes in any folder at
# any time.
#  - No build path in any output: the source and build folders are mapped to
#    relative names in debug information, __FILE__ and assertions (the build
#    folder last, so that one inside the source tree wins).
#  - One time for every stamp (cmake/source_date.cmake): CPack stamps the
#    package's files with it when it runs (cmake/install.cmake).

add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
