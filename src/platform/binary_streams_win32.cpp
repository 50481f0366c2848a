// The C runtime of Windows opens the standard streams in text mode, which turns every 10 written
// into 13 10. Linked into the tools, this puts them in binary mode before main(), so that they
// write the same bytes as on every other system.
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
