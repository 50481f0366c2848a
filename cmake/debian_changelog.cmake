# cmake -DINPUT=CHANGELOG.md -DOUTPUT=FILE -DPACKAGE=NAME -DVERSION=X.Y.Z -DMAINTAINER="NAME <MAIL>" \
#   -P cmake/debian_changelog.cmake
#
# The changelog of the Debian package, made from CHANGELOG.md: each released entry
# ("## [X.Y.Z] - YYYY-MM-DD") becomes an entry in Debian's format, its "### Kind" headings
# lines of their own, its items "  * " items rewrapped to fit 80 columns, backquotes dropped;
# an "## [Unreleased]" entry is left out. The newest entry must be the version being packaged,
# so that a release cannot ship without its changelog entry.
#
# The text is walked with string(FIND) rather than as a CMake list, which would split it at
# every semicolon and join lines around an unmatched bracket.

foreach(setting INPUT OUTPUT PACKAGE VERSION MAINTAINER)
  if(NOT ${setting})
    message(FATAL_ERROR "usage: cmake -DINPUT=CHANGELOG.md -DOUTPUT=FILE -DPACKAGE=NAME "
                        "-DVERSION=X.Y.Z -DMAINTAINER=\"NAME <MAIL>\" -P debian_changelog.cmake")
  endif()
endforeach()

# The day of the week and the month's name that Debian's date wants, from the civil date:
# the days since 1970-01-01, a Thursday.
function(rfc2822_date year month day result)
  math(EXPR y "${year}")
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yearOfEra "${y} - ${era} * 400")
  math(EXPR dayOfYear "(153 * ${m} + 2) / 5 + ${d} - 1")
  math(EXPR dayOfEra "${yearOfEra} * 365 + ${yearOfEra} / 4 - ${yearOfEra} / 100 + ${dayOfYear}")
  math(EXPR days "${era} * 146097 + ${dayOfEra} - 719468")
  math(EXPR weekday "(${days} + 4) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekdayName)
  math(EXPR monthIndex "${month} - 1")
  list(GET months ${monthIndex} monthName)
  set(${result} "${weekdayName}, ${day} ${monthName} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# TEXT as lines of at most 80 columns, the first after FIRST, the rest after REST.
function(wrap text first rest result)
  string(REGEX REPLACE "[ \t]+" " " text "${text}")
  string(STRIP "${text}" text)
  set(out "")
  set(line "${first}")
  set(lineHasWord FALSE)
  while(NOT text STREQUAL "")
    string(FIND "${text}" " " blank)
    if(blank EQUAL -1)
      set(word "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${blank} word)
      math(EXPR next "${blank} + 1")
      string(SUBSTRING "${text}" ${next} -1 text)
    endif()
    string(LENGTH "${line} ${word}" width)
    if(lineHasWord AND width GREATER 80)
      string(APPEND out "${line}\n")
      set(line "${rest}${word}")
    elseif(lineHasWord)
      string(APPEND line " ${word}")
    else()
      string(APPEND line "${word}")
    endif()
    set(lineHasWord TRUE)
  endwhile()
  set(${result} "${out}${line}\n" PARENT_SCOPE)
endfunction()

file(READ ${INPUT} markdown)
string(REPLACE "\r\n" "\n" markdown "${markdown}")
string(REPLACE "`" "" markdown "${markdown}")
string(APPEND markdown "\n")

set(debian "")
set(entry "")        # the version of the entry being read, "" before the first and in Unreleased
set(trailer "")      # the closing line of that entry
set(item "")         # the item or paragraph being gathered
set(itemFirst "")
set(itemRest "")
set(body "")
set(firstVersion "")

# Writes out the gathered item, if any.
macro(end_item)
  if(NOT item STREQUAL "")
    wrap("${item}" "${itemFirst}" "${itemRest}" wrapped)
    string(APPEND body "${wrapped}")
    set(item "")
  endif()
endmacro()

macro(end_entry)
  end_item()
  if(NOT entry STREQUAL "")
    if(NOT debian STREQUAL "")
      string(APPEND debian "\n")
    endif()
    string(APPEND debian "${PACKAGE} (${entry}) unstable; urgency=medium\n\n${body}\n${trailer}")
  endif()
  set(entry "")
  set(body "")
endmacro()

while(NOT markdown STREQUAL "")
  string(FIND "${markdown}" "\n" end)
  string(SUBSTRING "${markdown}" 0 ${end} line)
  math(EXPR next "${end} + 1")
  string(SUBSTRING "${markdown}" ${next} -1 markdown)

  if(line MATCHES "^## ")
    end_entry()
    if(line MATCHES "^## \\[([^]]+)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
      set(entry "${CMAKE_MATCH_1}")
      rfc2822_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
      set(trailer " -- ${MAINTAINER}  ${date}\n")
      if(firstVersion STREQUAL "")
        set(firstVersion "${entry}")
      endif()
    elseif(NOT line MATCHES "^## \\[Unreleased\\]$")
      message(FATAL_ERROR "${INPUT}: '${line}' is neither '## [X.Y.Z] - YYYY-MM-DD' nor "
                          "'## [Unreleased]'")
    endif()
  elseif(entry STREQUAL "")
    # The title and the introduction, or an unreleased entry.
  elseif(line MATCHES "^### (.+)$")
    end_item()
    if(NOT body STREQUAL "")
      string(APPEND body "\n")
    endif()
    string(APPEND body "  ${CMAKE_MATCH_1}:\n")
  elseif(line MATCHES "^[-*] (.*)$")
    end_item()
    set(item "${CMAKE_MATCH_1}")
    set(itemFirst "  * ")
    set(itemRest "    ")
  elseif(line MATCHES "^[ \t]*$")
    end_item()
  elseif(NOT item STREQUAL "")
    string(APPEND item " ${line}")
  else()
    set(item "${line}")
    set(itemFirst "  ")
    set(itemRest "  ")
  endif()
endwhile()
end_entry()

if(NOT firstVersion STREQUAL VERSION)
  message(FATAL_ERROR "${INPUT}: the newest entry is '${firstVersion}', but the version being "
                      "packaged is ${VERSION}")
endif()
file(WRITE ${OUTPUT} "${debian}")
