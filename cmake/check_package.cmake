# cmake -DBUILD=build [-DINSTALL=root|system] -P cmake/check_package.cmake
#
# Checks the .deb that `make package` left in BUILD: its control fields and contents, Debian's
# policy by lintian when it is installed (any error or warning fails), the licence and changelog
# it carries, then the installed programs on a freshly made sample game. INSTALL=root (the default) unpacks the
# package with dpkg -x into a temporary root under BUILD, which needs no privileges;
# INSTALL=system installs it with dpkg -i into the machine and removes it with dpkg -r at the
# end, whatever the checks found (for CI, which runs as root on a machine of its own).

if(NOT BUILD)
  message(FATAL_ERROR "usage: cmake -DBUILD=DIR [-DINSTALL=root|system] -P check_package.cmake")
endif()
if(NOT INSTALL)
  set(INSTALL root)
endif()
if(NOT INSTALL MATCHES "^(root|system)$")
  message(FATAL_ERROR "INSTALL must be root or system, not ${INSTALL}")
endif()
get_filename_component(BUILD ${BUILD} ABSOLUTE)

file(GLOB packages ${BUILD}/talmira_*.deb)
list(LENGTH packages packageCount)
if(NOT packageCount EQUAL 1)
  message(FATAL_ERROR "expected one talmira_*.deb in ${BUILD}, found ${packageCount}")
endif()
set(package ${packages})
message(STATUS "checking ${package}")

set(problems)
function(problem text)
  message(SEND_ERROR "${text}")
  set(problems ${problems} "${text}" PARENT_SCOPE)
endfunction()

function(run outputVariable)
  execute_process(COMMAND ${ARGN} INPUT_FILE /dev/null
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  set(${outputVariable} "${output}" PARENT_SCOPE)
  set(${outputVariable}_STATUS "${status}" PARENT_SCOPE)
  set(${outputVariable}_ERRORS "${errors}" PARENT_SCOPE)
endfunction()

# The control fields.
foreach(field Package Version Maintainer Section Depends Description)
  run(value dpkg-deb --field ${package} ${field})
  string(STRIP "${value}" value)
  if(NOT value_STATUS EQUAL 0 OR value STREQUAL "")
    problem("the package has no ${field} field")
  endif()
  set(control_${field} "${value}")
endforeach()
if(NOT control_Package STREQUAL "talmira")
  problem("package name '${control_Package}', expected talmira")
endif()
if(NOT control_Depends MATCHES "libc6")
  problem("Depends '${control_Depends}' does not name libc6: were the dependencies found?")
endif()

# The contents: the three programs, their pages, the copyright file, the changelog and the turn
# scripts under /usr, the sample game maker not.
run(contents dpkg-deb --contents ${package})
foreach(path usr/bin/talmira usr/bin/talmira-messages usr/bin/talmira-standings
             usr/share/man/man1/talmira.1.gz usr/share/man/man1/talmira-messages.1.gz
             usr/share/man/man1/talmira-standings.1.gz
             usr/share/doc/talmira/copyright usr/share/doc/talmira/changelog.gz
             usr/share/doc/talmira/examples/turn.sh usr/share/doc/talmira/examples/turn.cmd)
  if(NOT contents MATCHES " \\./${path}\n")
    problem("the package does not hold /${path}")
  endif()
endforeach()
if(contents MATCHES "talmira-make-sample-game")
  problem("the package holds the sample game maker")
endif()

find_program(LINTIAN lintian)
if(LINTIAN)
  run(lint ${LINTIAN} --fail-on error,warning ${package})
  if(NOT lint_STATUS EQUAL 0)
    problem("lintian finds fault with the package (status ${lint_STATUS}):\n${lint}${lint_ERRORS}")
  endif()
  set(linted "lintian clean")
else()
  set(linted "lintian not installed, Debian's policy not checked")
endif()

set(work ${BUILD}/package-check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
if(INSTALL STREQUAL "system")
  run(installed dpkg --install ${package})
  set(prefix /usr)
else()
  run(installed dpkg-deb --extract ${package} ${work}/root)
  set(prefix ${work}/root/usr)
endif()
if(NOT installed_STATUS EQUAL 0)
  problem("installing the package failed:\n${installed}${installed_ERRORS}")
else()
  # The installed talmira on a fresh sample game: 9 of its 11 races take part, so a normal run
  # appends 9 messages.
  set(game ${work}/game)
  run(made ${BUILD}/talmira-make-sample-game ${game})
  if(NOT made_STATUS EQUAL 0)
    problem("talmira-make-sample-game failed: ${made_ERRORS}")
  endif()
  run(scored ${prefix}/bin/talmira ${game})
  if(NOT scored_STATUS EQUAL 0)
    problem("the installed talmira ended with status ${scored_STATUS}:\n${scored}")
  endif()
  if(EXISTS ${game}/messpnt.ext)
    file(READ ${game}/messpnt.ext count LIMIT 2 HEX)
  else()
    set(count "")
  endif()
  if(NOT count STREQUAL "0900")
    problem("messpnt.ext starts with the bytes '${count}', expected a count of 9 (0900)")
  endif()
  run(listing ${prefix}/bin/talmira-messages ${game})
  if(NOT listing_STATUS EQUAL 0 OR NOT listing MATCHES "\nsound: 9 messages\n$")
    problem("the installed talmira-messages does not find 9 sound messages:\n${listing}")
  endif()
  # The installed talmira-standings records the 9 races of turn 42 and writes the page.
  run(recorded ${prefix}/bin/talmira-standings ${game})
  if(EXISTS ${game}/talmira-history.csv)
    file(STRINGS ${game}/talmira-history.csv rows REGEX "^42,")
  else()
    set(rows "")
  endif()
  list(LENGTH rows recordedRows)
  if(NOT recorded_STATUS EQUAL 0 OR NOT recordedRows EQUAL 9
     OR NOT EXISTS ${game}/talmira-standings.html)
    problem("the installed talmira-standings did not record 9 races and a page:\n${recorded}"
            "${recorded_ERRORS}")
  endif()

  # The licence as LICENSE gives it, word for word, beside its holder; the changelog's newest
  # entry is this version.
  file(READ ${CMAKE_CURRENT_LIST_DIR}/../LICENSE licence)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n(.*)" licence "${licence}")
  set(holder "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[ \t\n]+" " " terms "${CMAKE_MATCH_2}")
  set(copyright ${prefix}/share/doc/talmira/copyright)
  if(EXISTS ${copyright})
    file(READ ${copyright} shipped)
    string(REGEX REPLACE "\n \\.\n" "\n" shipped "${shipped}")
    string(REGEX REPLACE "[ \t\n]+" " " shipped "${shipped}")
    string(FIND "${shipped}" "${terms}" termsAt)
    string(FIND "${shipped}" "Copyright: ${holder} " holderAt)
  endif()
  if(NOT EXISTS ${copyright} OR termsAt EQUAL -1 OR holderAt EQUAL -1 OR holder STREQUAL "")
    problem("/usr/share/doc/talmira/copyright does not give LICENSE's holder and terms")
  endif()
  run(changelog gzip -dc ${prefix}/share/doc/talmira/changelog.gz)
  if(NOT changelog_STATUS EQUAL 0 OR NOT changelog MATCHES "^talmira \\(${control_Version}\\) ")
    problem("the changelog's newest entry is not version ${control_Version}:\n${changelog_ERRORS}")
  endif()

  # The turn scripts as the source tree holds them, byte for byte.
  foreach(script turn.sh turn.cmd)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
      ${CMAKE_CURRENT_LIST_DIR}/../examples/${script} ${prefix}/share/doc/talmira/examples/${script}
      RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
    if(different)
      problem("/usr/share/doc/talmira/examples/${script} is not examples/${script}")
    endif()
  endforeach()

  # The installed pages, compressed, as man reads them.
  find_program(MAN man)
  if(MAN)
    foreach(page talmira talmira-messages talmira-standings)
      run(shown ${CMAKE_COMMAND} -E env MANWIDTH=80
          ${MAN} --warnings -l ${prefix}/share/man/man1/${page}.1.gz)
      if(NOT shown_STATUS EQUAL 0 OR NOT shown_ERRORS STREQUAL "" OR NOT shown MATCHES "SYNOPSIS")
        problem("man does not show the installed ${page}.1.gz cleanly:\n${shown_ERRORS}")
      endif()
    endforeach()
  endif()
endif()

if(INSTALL STREQUAL "system")
  run(removed dpkg --remove talmira)
  if(NOT removed_STATUS EQUAL 0 OR EXISTS /usr/bin/talmira OR EXISTS /usr/bin/talmira-messages
     OR EXISTS /usr/bin/talmira-standings)
    problem("removing the package failed:\n${removed}${removed_ERRORS}")
  endif()
endif()

if(problems)
  message(FATAL_ERROR "the package check failed")
endif()
if(INSTALL STREQUAL "system")
  set(done "installed with dpkg, run on a sample game, removed")
else()
  set(done "unpacked with dpkg -x, run on a sample game")
endif()
message(STATUS "package ${control_Package} ${control_Version}, depends on ${control_Depends}: "
               "sound, ${linted}; ${done}")
