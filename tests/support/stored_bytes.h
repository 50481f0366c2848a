// Bytes as the host's files store them, made and read by the tests' own
// code, never the program's: 16-bit words and 32-bit long words,
// little-endian two's complement, the message index's entries and the + 13
// of the message texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talmira::test {

// The low 16 or 32 bits of the value.
std::string word(int32_t value);
std::string longWord(int32_t value);

// The value stored at a 1-based position, as the files' descriptions give
// it. Throws std::out_of_range when the bytes end before the value does.
int16_t wordAt(const std::string& bytes, size_t position);
int32_t longAt(const std::string& bytes, size_t position);

// One 8-byte entry of the message index.
std::string indexEntry(int32_t recipient, int32_t position, int32_t length);

// 13 added to every byte, modulo 256: a message text as stored.
std::string encoded(std::string_view plain);

}  // namespace talmira::test
