# Makes the Windows packages from a built tree (cmake -P, run by the target
# windows_packages of cmake/windows.cmake): the package's folder, the zip
# and, where makensis is given, the installer. Every stamp is the tree's
# SOURCE_DATE_EPOCH (cmake/source_date.cmake), taken now, so a package made
# after a commit carries that commit's time: the program's PE time stamp
# (strip honours SOURCE_DATE_EPOCH) and the zip's file times.
foreach(v SOURCE EXE DLL STRIP PYTHON STAGE NOTICES README TOP ZIP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "windows_package.cmake: ${v} not given")
  endif()
endforeach()
include("${SOURCE}/cmake/source_date.cmake")
qv_source_date_epoch("${SOURCE}" epoch)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/notices")
execute_process(COMMAND "${STRIP}" --strip-all -o "${STAGE}/quarvellon.exe" "${EXE}" COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${DLL}" "${STAGE}/SDL2.dll")
file(COPY_FILE "${SOURCE}/BOLD.CHR" "${STAGE}/BOLD.CHR")
execute_process(COMMAND "${PYTHON}" "${SOURCE}/packaging/windows/make_zip.py" --stage "${STAGE}"
                  --readme "${README}" --license "${SOURCE}/LICENSE" --copyright "${SOURCE}/packaging/copyright"
                  --notices "${NOTICES}" --epoch "${epoch}" --top "${TOP}" --zip "${ZIP}"
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${ZIP}")
if(MAKENSIS)
  execute_process(COMMAND "${MAKENSIS}" -V2 -NOCD "-DSTAGE=${STAGE}" "-DOUTFILE=${SETUP}" "-DICON=${ICON}" "${NSI}"
                  COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "Made ${SETUP}")
endif()
