// UTF-8 as the standings tool takes it from the command line and the history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talmira::tools {

// Decodes the character at `at` and steps past it; false, and `at` unchanged, where no
// well-formed character starts (an overlong form, a surrogate, a value past U+10FFFF, a cut one).
bool nextCharacter(std::string_view text, std::size_t& at, std::uint32_t& code);

// C0, DEL and C1: the characters that a terminal or a parser may take as control codes.
bool isControlCharacter(std::uint32_t code);

// The text with every byte that starts no well-formed character, and every control character,
// replaced by U+FFFD.
std::string printableUtf8(std::string_view text);

}  // namespace talmira::tools
