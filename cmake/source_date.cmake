# The time every stamp of a build or package uses (script-safe: cpack and
# cmake -P include it too).

# Seconds since 1970 of a changelog trailer's date, "Wed, 23 Dec 2026 20:00:00 +0000".
function(qv_changelog_epoch changelog out)
  file(STRINGS "${changelog}" trailers REGEX "^ -- .*  ")
  list(GET trailers 0 line)
  if(NOT line MATCHES "  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "no date in the trailer of ${changelog}: '${line}'")
  endif()
  set(d ${CMAKE_MATCH_1})
  set(y ${CMAKE_MATCH_3})
  set(H ${CMAKE_MATCH_4})
  set(M ${CMAKE_MATCH_5})
  set(S ${CMAKE_MATCH_6})
  set(sign ${CMAKE_MATCH_7})
  math(EXPR offset "${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" m)
  if(m LESS 0)
    message(FATAL_ERROR "bad month in ${changelog}: '${line}'")
  endif()
  math(EXPR m "${m} + 1")
  # Days from 1970-01-01 of a proleptic Gregorian date (the year starting in March).
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${m} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  # The local time less its offset from UTC.
  if(sign STREQUAL "+")
    math(EXPR offset "-${offset}")
  endif()
  math(EXPR epoch "${days} * 86400 + ${H} * 3600 + ${M} * 60 + ${S} + (${offset})")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

# QV_SOURCE_DATE_EPOCH of the tree at SOURCE: the environment's
# SOURCE_DATE_EPOCH, else the time of the last commit, else the date of the
# newest entry in packaging/changelog (a tree without its history).
function(qv_source_date_epoch source out)
  if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  find_program(QV_GIT git)
  if(QV_GIT AND EXISTS "${source}/.git")
    execute_process(COMMAND "${QV_GIT}" log -1 --format=%ct
      WORKING_DIRECTORY "${source}"
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND epoch MATCHES "^[0-9]+$")
      set(${out} "${epoch}" PARENT_SCOPE)
      return()
    endif()
  endif()
  qv_changelog_epoch("${source}/packaging/changelog" epoch)
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()
