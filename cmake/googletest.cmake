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
    # Built as the tests' own code is (tests/CMakeLists.txt): -Og, in half the time.
    foreach(library gtest gtest_main)
      target_compile_options(${library} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
    endforeach()
  endif()
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Registers the tests of a test program. Those that LONG names (a GoogleTest filter) take many
# seconds each, about SECONDS on one core: ctest starts the tests in the order of that cost, the
# longest first, so that the short ones fill the other cores around them rather than leave them
# idle while the last long one runs.
function(talmira_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LONG;SECONDS" "")
  if(NOT arg_LONG)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
    return()
  endif()
  if(NOT arg_SECONDS)
    message(FATAL_ERROR "talmira_discover_tests(${target}): LONG needs SECONDS, its tests' cost")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER ${arg_LONG}
                       PROPERTIES COST ${arg_SECONDS})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER -${arg_LONG})
endfunction()
