# cmake -DINPUT=FILE -DOUTPUT=FILE [-DGROFF=groff] -P cmake/windows_text.cmake
#
# A text file as Windows' own tools show it: lines ending in 13 10. With GROFF, INPUT is a manual
# page, rendered as plain ASCII with no overstriking, bold, underline or escape sequence, so that
# Notepad or `type` shows it as it is.

if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DINPUT=FILE -DOUTPUT=FILE [-DGROFF=groff] -P windows_text.cmake")
endif()
if(GROFF)
  execute_process(COMMAND ${GROFF} -t -man -Tascii -P-cbou ${INPUT}
    OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${GROFF} could not render ${INPUT} (exit status ${status}):\n${warnings}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
