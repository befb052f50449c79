# The page's icons (web/icons) are those tools/mkicon draws from the game's
# peg: drawn again here and compared byte for byte.
#   cmake -DMKICON=... -DSOURCE=... -DOUT=... -P tests/web_icons.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${MKICON} ${OUT} 192 512 m512 RESULT_VARIABLE drawn)
if(NOT drawn EQUAL 0)
  message(FATAL_ERROR "mkicon failed: ${drawn}")
endif()
foreach(pair "192.png;icon-192.png" "512.png;icon-512.png" "maskable-512.png;icon-maskable-512.png")
  list(GET pair 0 made)
  list(GET pair 1 kept)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${made} ${SOURCE}/web/icons/${kept}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "web/icons/${kept} is not what mkicon draws (${made}): draw it again with "
                        "mkicon DIR 192 512 m512")
  endif()
endforeach()
