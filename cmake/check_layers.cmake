# cmake -DSOURCE=<repository> -P cmake/check_layers.cmake
# Every folder of src/ and every room of tools/ includes only itself and the folders below it,
# from the bottom up as listed here (folders on one line are beside each other and include none
# of one another). Any other include of the project's own headers fails, with the file named.
set(levels
  "base"
  "platform"
  "console,files,scoring"
  "hostdata"
  "publish"
  "run"
  "common"
  "history"
  "page,feed"
  "standings,messages,sample_game")

set(level 0)
foreach(line IN LISTS levels)
  string(REPLACE "," ";" folders "${line}")
  foreach(folder IN LISTS folders)
    set(level_of_${folder} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

set(faults 0)
file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/src/*.h ${SOURCE}/src/*.cpp
     ${SOURCE}/tools/*.h ${SOURCE}/tools/*.cpp)
foreach(source IN LISTS sources)
  if(NOT source MATCHES "^(src|tools)/([a-z_]+)/")
    continue()  # src/main.cpp, over everything
  endif()
  set(folder ${CMAKE_MATCH_2})
  if(NOT DEFINED level_of_${folder})
    message(SEND_ERROR "${source}: the folder ${folder} has no place in cmake/check_layers.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS ${SOURCE}/${source} includes REGEX "^#include \"")
  foreach(include IN LISTS includes)
    if(NOT include MATCHES "^#include \"([a-z_]+)/")
      message(SEND_ERROR "${source}: ${include} names no folder")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    set(included ${CMAKE_MATCH_1})
    if(included STREQUAL folder)
      continue()
    endif()
    if(NOT DEFINED level_of_${included} OR NOT level_of_${included} LESS level_of_${folder})
      message(SEND_ERROR "${source}: ${include} does not point down")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) out of their layers")
endif()
