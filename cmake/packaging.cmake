# The Debian package, built by `make package` (cpack) from the install rules: talmira, the
# message viewer, the standings, their manual pages, and the copyright file and changelog that Debian asks of
# every package, made from LICENSE and CHANGELOG.md, under /usr. dpkg-shlibdeps finds the
# dependencies. The Windows build makes a zip instead (`make package-windows`).

set(CPACK_PACKAGE_NAME talmira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})

# For Windows: the three programs, the README, the licence and the manual pages as text with lines
# ending in 13 10, in one folder talmira-VERSION-win64 at the top of the zip.
if(WIN32)
  function(windows_text source text)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${text}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
              -DOUTPUT=${CMAKE_BINARY_DIR}/${text} -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      COMMENT "Writing ${text}"
      VERBATIM)
    add_custom_target(${text}-text ALL DEPENDS ${CMAKE_BINARY_DIR}/${text})
    install(FILES ${CMAKE_BINARY_DIR}/${text} DESTINATION .)
  endfunction()
  windows_text(README.md README.txt)
  windows_text(LICENSE LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed binaries carry no debug information, as in every Debian package.
set(CPACK_STRIP_FILES ON)

# The project has no mail domain of its own; .invalid says so.
set(CPACK_PACKAGE_CONTACT "The talmira developers <maintainers@talmira.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})

# /usr/share/doc/talmira: the copyright file as it is and the changelog compressed as Debian
# keeps it, when gzip is there (found for the manual pages), with -9n, so that every build makes
# the same bytes.
set(package_docs ${CMAKE_BINARY_DIR}/package-docs)
add_custom_command(OUTPUT ${package_docs}/copyright
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${package_docs}/copyright
          -DPACKAGE=${CPACK_PACKAGE_NAME} -P ${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake
  COMMENT "Writing the package's copyright file from LICENSE"
  VERBATIM)
set(docs ${package_docs}/copyright)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${package_docs}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -DOUTPUT=${package_docs}/changelog -DPACKAGE=${CPACK_PACKAGE_NAME}
            -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${CPACK_DEBIAN_PACKAGE_MAINTAINER}
            -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
    COMMAND ${GZIP_PROGRAM} -9nf ${package_docs}/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
    COMMENT "Writing the package's changelog from CHANGELOG.md"
    VERBATIM)
  list(APPEND docs ${package_docs}/changelog.gz)
endif()
add_custom_target(package-docs ALL DEPENDS ${docs})
install(FILES ${docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scoring utility for the host of a turn-based strategy game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
talmira is run by the operator of a game host after each turn. It reads the
race names, which races take part, the turn number and the owner and map
position of each of the 500 planets from the host's data directory, scores
every owned planet by how near it lies to a ring of radius 500 around the
map point (2000, 2000), and ranks the races. The standings are shown on the
console, written to the score log talmira.log and appended to the host's
outgoing message files as one message per participating race, committed so
that an interrupted run never announces a message whose text is missing.
.
The package also holds talmira-messages, which lists and checks the host's
message files, and talmira-standings, which records each turn's standings,
as talmira scores them, into a history of every turn, and writes from it a
self-contained web page with charts for the players and JSON for programs.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
