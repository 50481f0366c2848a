/*
 * Makes bytes printable by escaping those outside printable ASCII; a path goes through shownPath
 * first, so that its result is what gets escaped.
 */
#include "common/visible_bytes.h"

#include "platform/platform.h"

namespace talmira::tools {

void appendVisibleByte(std::string& shown, unsigned char byte) {
  if (byte >= 32 && byte <= 126) {
    shown += static_cast<char>(byte);
    return;
  }
  constexpr std::string_view hexDigits = "0123456789ABCDEF";
  shown += "\\x";
  // High half first, and two digits even for small values: byte 10 gives \x0A.
  shown += hexDigits[byte >> 4];
  shown += hexDigits[byte & 0x0F];
}

std::string visibleBytes(std::string_view bytes) {
  std::string shown;
  for (const char byte : bytes) appendVisibleByte(shown, static_cast<unsigned char>(byte));
  return shown;
}

std::string visiblePath(const std::string& path) { return visibleBytes(shownPath(path)); }

}  // namespace talmira::tools
