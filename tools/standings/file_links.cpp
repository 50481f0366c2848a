#include "standings/file_links.h"

#include "files/file_names.h"
#include "platform/platform.h"

namespace talmira::tools {

namespace {

bool unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percentEncoded(std::string_view bytes) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : bytes) {
    if (unreserved(c)) {
      encoded += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += hex[byte >> 4];
    encoded += hex[byte & 0x0f];
  }
  return encoded;
}

std::string addressBeside(const std::string& from, const std::string& path) {
  // The run's default files are named as the system takes them (on Windows after \\?\), which
  // is no name that a user types.
  const std::string there = normalizeFileName(shownPath(from)).path;
  const std::string here = normalizeFileName(shownPath(path)).path;
  const std::size_t thereEnd = there.find_last_of("/\\") + 1;
  const std::size_t hereEnd = here.find_last_of("/\\") + 1;
  if (there.compare(0, thereEnd, here, 0, hereEnd) != 0) return "";
  return percentEncoded(std::string_view(here).substr(hereEnd));
}

}  // namespace talmira::tools
