// The C runtime of Windows opens the standard streams in text mode, which turns every 10 written
// into 13 10. This puts them in binary mode before main(), so that the tools, which write through
// the C++ streams, write the same bytes as on every other system. Only the tools link it
// (tools/CMakeLists.txt); it is no part of talmira_platform, since talmira writes its console
// through platform.h. It stays in platform/ because it alone of the tools' code knows <io.h>.
#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <initializer_list>

namespace {

[[maybe_unused]] const bool binaryStreams = [] {
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  return true;
}();

}  // namespace
