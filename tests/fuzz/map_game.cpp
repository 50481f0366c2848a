/*
 * Packs the pairs into bytes, hashes them and spells the first eight digest bytes in hexadecimal.
 */
#include "map_game.h"

#include "common/sha256.h"

#include <array>

namespace talmira::fuzz {

std::string gameOfPairs(const std::vector<MapPair>& pairs) {
  std::string bytes;
  for (const MapPair& pair : pairs) {
    for (const int16_t word : {pair.x, pair.y}) {
      // Unsigned first, so the shift brings in no sign bits: -2 becomes 0xFFFE, stored as FE, FF.
      const auto raw = static_cast<uint16_t>(word);
      bytes += static_cast<char>(raw & 0xFF);
      bytes += static_cast<char>(raw >> 8);
    }
  }
  const std::array<uint8_t, 32> digest = tools::sha256(bytes);
  const char digits[] = "0123456789abcdef";
  std::string game = "map-";
  for (size_t i = 0; i < 8; ++i) {
    game += digits[digest[i] >> 4];
    game += digits[digest[i] & 15];
  }
  return game;
}

}  // namespace talmira::fuzz
