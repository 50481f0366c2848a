# cmake -DINPUT=LICENSE -DOUTPUT=FILE -DPACKAGE=NAME -P cmake/debian_copyright.cmake
#
# The Debian package's copyright file in the machine-readable format, made from LICENSE: its
# "Copyright (c)" line gives the holder, the text after it the licence, each line indented by
# one blank and each empty line written as " .". Debian names the MIT licence "Expat"; LICENSE
# must be that licence, so that the file never names another one wrongly.

foreach(setting INPUT OUTPUT PACKAGE)
  if(NOT ${setting})
    message(FATAL_ERROR "usage: cmake -DINPUT=LICENSE -DOUTPUT=FILE -DPACKAGE=NAME "
                        "-P debian_copyright.cmake")
  endif()
endforeach()

file(READ ${INPUT} licence)
string(REPLACE "\r\n" "\n" licence "${licence}")
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "${INPUT} does not start with 'MIT License' and a 'Copyright (c)' line")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")

file(WRITE ${OUTPUT}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${PACKAGE}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${text}\n")
