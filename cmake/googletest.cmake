# GoogleTest for the tests. A native build takes Debian's built libraries; a cross build compiles
# GoogleTest for the target from the sources that libgtest-dev ships, since no library built for
# Linux links into a Windows program, and finds the tests when they run (PRE_TEST): the
# emulator's first start is slow, and parallel first starts would race.
if(CMAKE_CROSSCOMPILING)
  if(NOT TARGET gtest)
    set(TALMIRA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TALMIRA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
