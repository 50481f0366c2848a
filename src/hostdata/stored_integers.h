// Integers as the host's files store them: little-endian two's complement,
// 16 or 32 bits wide.
#pragma once

#include <cstdint>

namespace talmira {

inline int16_t wordAt(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

// One expression, which the compiler turns into a single load where the
// machine is little-endian: the append reads every entry of the index.
inline int32_t longAt(const uint8_t* bytes) {
  return static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                              uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
}

inline void putWord(uint8_t* bytes, int16_t value) {
  auto raw = static_cast<uint16_t>(value);
  bytes[0] = static_cast<uint8_t>(raw);
  bytes[1] = static_cast<uint8_t>(raw >> 8);
}

inline void putLong(uint8_t* bytes, int32_t value) {
  auto raw = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
}

}  // namespace talmira
