# cmake -DLINUX_BUILD=build -DWINDOWS_BUILD=build-windows -DWINE64=/usr/lib/wine/wine64 \
#   -P cmake/compare_windows_run.cmake        (with WINEPREFIX and WINEDEBUG set)
#
# The same job on both systems must leave the same bytes: a fresh sample game is copied twice,
# build/talmira runs on one copy and talmira.exe under Wine on the other, twice each (the second
# run appends to the messages of the first), then both on a directory that is not there. Every
# file of the two copies, the console of each run written to a file, and the listing of the
# message viewer of each system must be identical, byte for byte. So must what talmira-standings
# makes of the game with an earlier history (turns 40 and 41, names that need quotes and glyphs):
# the history it records, its page, its feed, its summary line and its JSON document.
#
# Then both on a terminal, through script(1): under a pseudo-terminal Wine gives the program a
# console, so talmira.exe writes with WriteConsoleW and Wine shows that text in UTF-8. The
# standings, their names' glyphs included, must reach the terminal as the Linux build's do in a
# UTF-8 locale, but for the cursor that Wine hides and shows around each write. A failed run must
# show the prompt and wait for a key pressed three seconds later.
cmake_minimum_required(VERSION 3.20)

foreach(setting LINUX_BUILD WINDOWS_BUILD WINE64)
  if(NOT ${setting})
    message(FATAL_ERROR "usage: cmake -DLINUX_BUILD=DIR -DWINDOWS_BUILD=DIR -DWINE64=PATH "
                        "-P compare_windows_run.cmake")
  endif()
endforeach()
# The time that talmira-standings records stands still, so that both systems' histories and JSON
# hold the same one (Wine hands the variable on to the Windows program).
set(ENV{SOURCE_DATE_EPOCH} 1798808700)
get_filename_component(LINUX_BUILD ${LINUX_BUILD} ABSOLUTE)
get_filename_component(WINDOWS_BUILD ${WINDOWS_BUILD} ABSOLUTE)

set(work ${WINDOWS_BUILD}/same-as-linux)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/linux ${work}/windows)
execute_process(COMMAND ${LINUX_BUILD}/talmira-make-sample-game ${work}/sample
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot make the sample game in ${work}/sample")
endif()
file(COPY ${work}/sample/ DESTINATION ${work}/linux/game)
file(COPY ${work}/sample/ DESTINATION ${work}/windows/game)

set(linux_talmira ${LINUX_BUILD}/talmira)
set(windows_talmira ${WINE64} ${WINDOWS_BUILD}/talmira.exe)
set(linux_messages ${LINUX_BUILD}/talmira-messages)
set(windows_messages ${WINE64} ${WINDOWS_BUILD}/talmira-messages.exe)
set(linux_standings ${LINUX_BUILD}/talmira-standings)
set(windows_standings ${WINE64} ${WINDOWS_BUILD}/talmira-standings.exe)

# A history of two earlier turns, written once by the Linux build's maker (standings_history_maker)
# and given to both systems alike, so that only what each system's talmira-standings makes of
# the same bytes is compared. Its rows are JSON lines of the history's columns.
file(WRITE ${work}/earlier-rows.jsonl
  [=[{"turn": 40, "rank": 1, "race": 5, "name": "Müren Hegemony", "score": "80.2", "planets": 40}
{"turn": 40, "rank": 2, "race": 7, "name": "Zanth, \"the\" Syndics", "score": "-0.5", "planets": 0}
{"turn": 41, "rank": 1, "race": 7, "name": "Zanth Syndics", "score": "81.0", "planets": 38}
{"turn": 41, "rank": 2, "race": 5, "name": "Müren Hegemony", "score": "79.9", "planets": 41}
{"turn": 41, "rank": 3, "race": 3, "name": "Lumé ☺ Choir", "score": "12.3", "planets": 9}
]=])
execute_process(COMMAND ${LINUX_BUILD}/tests/tools/history/standings_history_maker
  ${work}/earlier-history.csv ${work}/earlier-rows.jsonl RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot make the earlier history in ${work}")
endif()

# Runs one system's program in its folder with a relative argument, so that both consoles name
# the same directory; standard input is the null device, as in a scheduled turn. Every stream is
# a file: a Wine service started on the way would hold a pipe open after the program ended.
function(run system program argument output)
  execute_process(COMMAND ${${system}_${program}} ${argument}
    WORKING_DIRECTORY ${work}/${system} INPUT_FILE /dev/null
    OUTPUT_FILE ${work}/${system}/${output} ERROR_FILE ${work}/${system}/${output}.errors
    RESULT_VARIABLE status)
  file(APPEND ${work}/${system}/statuses "${output} ${status}\n")
endfunction()

foreach(system linux windows)
  configure_file(${work}/earlier-history.csv ${work}/${system}/game/talmira-history.csv COPYONLY)
  run(${system} standings "--history;game/talmira-history.csv;--html;game/talmira-standings.html;game"
      standings)
  run(${system} standings "--json;--no-record;--no-page;game" standings-json)
  run(${system} talmira game console-1)
  run(${system} talmira game console-2)
  run(${system} talmira missing console-missing)
  run(${system} messages game listing)
endforeach()

# The terminal's bytes as hexadecimal digits, without the cursor sequences of Wine's console.
function(terminal_text system file result)
  file(READ ${work}/${system}/${file} hex HEX)
  string(REPLACE "1b5b3f32356c" "" hex "${hex}")
  string(REPLACE "1b5b3f323568" "" hex "${hex}")
  set(${result} "${hex}" PARENT_SCOPE)
endfunction()

set(failed FALSE)
foreach(system linux windows)
  file(COPY ${work}/sample/ DESTINATION ${work}/${system}/terminal-game)
  list(JOIN ${system}_talmira " " command)
  execute_process(COMMAND env LC_ALL=C.UTF-8 script -qec "${command} terminal-game" /dev/null
    WORKING_DIRECTORY ${work}/${system} INPUT_FILE /dev/null
    OUTPUT_FILE ${work}/${system}/terminal ERROR_FILE ${work}/${system}/terminal.errors
    RESULT_VARIABLE terminal_status)
  # The time is taken where the program has ended, not where the key's writer has.
  string(TIMESTAMP started "%s")
  string(CONCAT prompt_command "(sleep 3; printf x) | LC_ALL=C.UTF-8 script -qec '" "${command}"
    [=[ missing; s=$?; date +%s > prompt-ended; exit $s' /dev/null]=])
  execute_process(COMMAND sh -c "${prompt_command}"
    WORKING_DIRECTORY ${work}/${system}
    OUTPUT_FILE ${work}/${system}/prompt ERROR_FILE ${work}/${system}/prompt.errors
    RESULT_VARIABLE prompt_status)
  file(STRINGS ${work}/${system}/prompt-ended ended)
  if(NOT terminal_status EQUAL 0 OR NOT prompt_status EQUAL 1)
    message(SEND_ERROR "${system}: exit statuses ${terminal_status} and ${prompt_status} on the "
                       "terminal, not 0 and 1")
    set(failed TRUE)
  endif()
  math(EXPR waited "${ended} - ${started}")
  if(waited LESS 2)
    message(SEND_ERROR "${system}: the prompt did not wait for the key (${waited} s)")
    set(failed TRUE)
  endif()
endforeach()
foreach(file terminal prompt)
  terminal_text(linux ${file} linux_text)
  terminal_text(windows ${file} windows_text)
  string(LENGTH "${linux_text}" digits)
  math(EXPR size "${digits} / 2")
  if(NOT linux_text STREQUAL windows_text)
    message(SEND_ERROR "${file} differs between ${work}/linux and ${work}/windows")
    set(failed TRUE)
  else()
    message(STATUS "same on both systems: ${file} (${size} bytes)")
  endif()
endforeach()

set(compared statuses standings standings-json console-1 console-2 console-missing listing)
file(GLOB names RELATIVE ${work}/linux/game ${work}/linux/game/*)
# The feed goes beside the page by default; compared with the rest of the game folder.
if(NOT "talmira-standings.atom" IN_LIST names)
  message(SEND_ERROR "${work}/linux/game holds no feed beside the page")
  set(failed TRUE)
endif()
foreach(name ${names})
  list(APPEND compared game/${name})
endforeach()
file(GLOB windows_names RELATIVE ${work}/windows/game ${work}/windows/game/*)
if(NOT names STREQUAL windows_names)
  message(FATAL_ERROR "the game folders hold different files: ${names} / ${windows_names}")
endif()

foreach(name ${compared})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${work}/linux/${name} ${work}/windows/${name} RESULT_VARIABLE different)
  file(SIZE ${work}/linux/${name} size)
  if(different)
    message(SEND_ERROR "${name} differs between ${work}/linux and ${work}/windows")
    set(failed TRUE)
  else()
    message(STATUS "same on both systems: ${name} (${size} bytes)")
  endif()
endforeach()
file(READ ${work}/linux/statuses statuses)
if(NOT statuses STREQUAL
   "standings 0\nstandings-json 0\nconsole-1 0\nconsole-2 0\nconsole-missing 1\nlisting 0\n")
  message(SEND_ERROR "unexpected exit statuses:\n${statuses}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "the Windows build does not do what the Linux build does")
endif()
file(REMOVE_RECURSE ${work})
