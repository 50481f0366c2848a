/*
 * Builds and reads integers byte by byte, so the machine's own byte order does not matter.
 */
#include "support/stored_bytes.h"

namespace talmira::test {

std::string word(int32_t value) {
  auto raw = static_cast<uint32_t>(value);
  return {static_cast<char>(raw & 0xFF), static_cast<char>((raw >> 8) & 0xFF)};
}

// The low half goes first: 70000 is 0x11170 and becomes the bytes 70 11 01 00.
std::string longWord(int32_t value) {
  auto raw = static_cast<uint32_t>(value);
  return word(static_cast<int32_t>(raw & 0xFFFF)) + word(static_cast<int32_t>(raw >> 16));
}

int16_t wordAt(const std::string& bytes, size_t position) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(position - 1)) |
                                                    static_cast<uint8_t>(bytes.at(position)) << 8));
}

int32_t longAt(const std::string& bytes, size_t position) {
  uint32_t raw = 0;
  // Runs from the last byte down to the first, which ends up lowest.
  for (size_t i = 4; i-- > 0;) raw = raw << 8 | static_cast<uint8_t>(bytes.at(position - 1 + i));
  return static_cast<int32_t>(raw);
}

std::string indexEntry(int32_t recipient, int32_t position, int32_t length) {
  return word(recipient) + longWord(position) + word(length);
}

std::string encoded(std::string_view plain) {
  std::string text;
  // Goes through unsigned char so that the sum wraps: 250 becomes 7.
  for (char byte : plain) text += static_cast<char>(static_cast<unsigned char>(byte) + 13);
  return text;
}

}  // namespace talmira::test
