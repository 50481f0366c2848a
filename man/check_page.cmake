# cmake -DPAGE=man/talmira.1 -P man/check_page.cmake
#
# Renders one manual page with every groff warning enabled, for print (troff) and for the
# terminal (nroff, as man shows it), and through man-db's own checker when man is there. Any
# message on standard error fails the check: groff reports most warnings with exit status 0.

if(NOT PAGE)
  message(FATAL_ERROR "usage: cmake -DPAGE=FILE -P check_page.cmake")
endif()
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff is needed to check ${PAGE}")
endif()
find_program(MAN man)

set(clean TRUE)
function(renderQuietly)
  execute_process(COMMAND ${ARGN} OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    string(REPLACE ";" " " shown "${ARGN}")
    message(SEND_ERROR "${shown} (exit status ${status}):\n${warnings}")
    set(clean FALSE PARENT_SCOPE)
  endif()
endfunction()

renderQuietly(${GROFF} -ww -z -t -man ${PAGE})
renderQuietly(${GROFF} -ww -z -t -man -Tutf8 ${PAGE})
if(MAN)
  renderQuietly(${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} --warnings -l ${PAGE})
endif()
if(NOT clean)
  message(FATAL_ERROR "${PAGE} does not render cleanly")
endif()
