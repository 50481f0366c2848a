# talmira_release_flags(<target>): how a shipped program, and each library of the project that it
# links, is built for release. With GCC, a release build optimises the programs across files and
# keeps only the functions they call, which leaves the loader less to map; the libraries keep
# ordinary code beside their LTO code (-ffat-lto-objects), so the tests link them as they are.
# Other compilers, the Windows build, the sanitized, fuzz and Debug builds get nothing added.
function(talmira_release_flags target)
  if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$" OR WIN32 OR TALMIRA_SANITIZE
     OR TALMIRA_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects -ffunction-sections
                         -fdata-sections)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -flto=auto -Wl,--gc-sections)
  endif()
endfunction()
