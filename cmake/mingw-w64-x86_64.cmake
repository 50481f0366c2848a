# Cross-compiling talmira.exe for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which GoogleTest needs): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The tests run under Wine. Debian's wine64 keeps wine64 and wineserver in wine's own library
# folder, off the PATH; the prefix (about 700 MB) lives in the build folder, so that nothing
# reaches the user's ~/.wine and `make clean` removes it. There is no network to fetch Mono or
# Gecko from, so the prefix is made without them.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALMIRA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALMIRA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALMIRA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TALMIRA_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TALMIRA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# These two are set here alone: make test-windows reads them from the build's cache.
set(TALMIRA_WINE_DIR /usr/lib/wine CACHE PATH "The folder that holds wine64 and wineserver")
set(TALMIRA_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "The Wine prefix of the tests")
# Each test program is started by wine_launch.sh, which starts it again when Wine could not start
# it at all, and notes each such retry in wine-retries.log.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${TALMIRA_WINEPREFIX} WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine_launch.sh
    ${CMAKE_BINARY_DIR}/wine-retries.log ${TALMIRA_WINE_DIR}/wine64)
