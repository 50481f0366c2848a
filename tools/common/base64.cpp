/*
 * Encodes bytes as padded Base64 text, three input bytes to four characters; no bytes give an
 * empty string.
 */
#include "common/base64.h"

namespace talmira::tools {

std::string base64Text(const uint8_t* bytes, size_t count) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < count; i += 3) {
    const size_t available = count - i < 3 ? count - i : 3;
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    if (available > 1) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (available > 2) group |= bytes[i + 2];
    for (size_t k = 0; k < 4; ++k) {
      // n available bytes fill n + 1 characters, and padding the rest: the single byte 0x4D gives
      // "TQ==".
      text += k <= available ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return text;
}

}  // namespace talmira::tools
