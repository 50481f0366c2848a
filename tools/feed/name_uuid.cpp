/*
 * Derives a UUID's text by hashing a namespace and a name together, so equal inputs give equal
 * ids.
 */
#include "feed/name_uuid.h"

#include "common/sha256.h"

namespace talmira::tools {

std::string nameUuid(const UuidBytes& space, std::string_view name) {
  std::string bytes(space.begin(), space.end());
  bytes += name;
  const std::array<std::uint8_t, 32> digest = sha256(bytes);
  UuidBytes id{};
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = digest[i];
  id[6] = static_cast<std::uint8_t>((id[6] & 0x0f) | 0x80);
  // Keeps the low six bits, so this byte's first digit is 8, 9, a or b.
  id[8] = static_cast<std::uint8_t>((id[8] & 0x3f) | 0x80);
  constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < id.size(); ++i) {
    // Groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[id[i] >> 4];
    text += hex[id[i] & 0x0f];
  }
  return text;
}

}  // namespace talmira::tools
