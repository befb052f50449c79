# cmake -DJS=quarvellon.js -DDATA=quarvellon.data -P web_uuid.cmake
# Emscripten's file packager names each build's data package by a random
# UUID; the name is made from the data's own hash instead, so that the same
# sources give the same page.
file(SHA256 "${DATA}" hash)
string(SUBSTRING "${hash}" 0 8 a)
string(SUBSTRING "${hash}" 8 4 b)
string(SUBSTRING "${hash}" 12 4 c)
string(SUBSTRING "${hash}" 16 4 d)
string(SUBSTRING "${hash}" 20 12 e)
file(READ "${JS}" js)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${a}-${b}-${c}-${d}-${e}\"" fixed "${js}")
if(NOT fixed STREQUAL js)
  file(WRITE "${JS}" "${fixed}")
endif()
