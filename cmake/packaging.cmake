# The Debian package, built by `make package` (cpack) from the install rules: talmira, the
# message viewer and their manual pages under /usr. dpkg-shlibdeps finds the dependencies.
# The Windows build makes a zip instead (`make package-windows`).

set(CPACK_PACKAGE_NAME talmira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})

# For Windows: both programs, the README and the manual pages as text with lines ending in 13 10,
# in one folder talmira-VERSION-win64 at the top of the zip.
if(WIN32)
  set(readme ${CMAKE_BINARY_DIR}/README.txt)
  add_custom_command(OUTPUT ${readme}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${readme}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    COMMENT "Writing README.txt"
    VERBATIM)
  add_custom_target(readme-text ALL DEPENDS ${readme})
  install(FILES ${readme} DESTINATION .)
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

# A placeholder address until the project has one of its own.
set(CPACK_PACKAGE_CONTACT "talmira developers <talmira@localhost>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})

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
message files.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
