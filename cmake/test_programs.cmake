# Where the test programs find the programs they run: Wine shows the host's root as its drive Z:.
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_HOST_UNIX)
  set(TALMIRA_TARGET_DRIVE Z:)
endif()

# talmira_test_program(<target> [FAULTS] [PROGRAMS <NAME>=<program>...])
# A test program that runs built programs as child processes. Each NAME is defined to the path of
# its program as the test program sees it, and the program is built before the tests. FAULTS
# defines TALMIRA_FAULTS_LIBRARY, the fault interposer that the tests preload, and builds it too;
# the interposer is POSIX's alone, so a Windows build leaves it out.
function(talmira_test_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FAULTS" "" "PROGRAMS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "talmira_test_program(${target}): unknown ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(entry IN LISTS arg_PROGRAMS)
    if(NOT entry MATCHES "^([A-Z_]+)=(.+)$")
      message(FATAL_ERROR "talmira_test_program(${target}): ${entry} is not NAME=program")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(program ${CMAKE_MATCH_2})
    target_compile_definitions(${target} PRIVATE
      ${name}="${TALMIRA_TARGET_DRIVE}$<TARGET_FILE:${program}>")
    add_dependencies(${target} ${program})
  endforeach()
  if(arg_FAULTS AND NOT WIN32)
    target_compile_definitions(${target} PRIVATE
      TALMIRA_FAULTS_LIBRARY="$<TARGET_FILE:talmira_faults>")
    add_dependencies(${target} talmira_faults)
  endif()
endfunction()
