# The Debian package, built by `make package` (cpack) from the install rules: talmira, the
# message viewer and their manual pages under /usr. dpkg-shlibdeps finds the dependencies.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talmira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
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
