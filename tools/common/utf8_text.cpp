/*
 * Decodes UTF-8 strictly, one character at a time, and builds a displayable copy of a text on
 * that. printableUtf8 relies on nextCharacter leaving the position unmoved on failure, and then
 * steps on itself, so its loop ends for any input.
 */
#include "common/utf8_text.h"

namespace talmira::tools {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

}  // namespace

bool nextCharacter(std::string_view text, std::size_t& at, std::uint32_t& code) {
  // Read without a bounds check: `at` must be below the text's size.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  std::uint32_t value = lead;
  std::uint32_t shortest = 0;
  // C0 and C1 could only begin overlong forms, so no `shortest` is needed here.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    shortest = 0x800u;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    shortest = 0x10000u;
  } else if (lead >= 0x80) {
    return false;
  }
  if (at + length > text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0u) != 0x80u) return false;
    value = (value << 6) | (next & 0x3Fu);
  }
  // E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
  if (value < shortest || value > 0x10FFFFu || (value >= 0xD800u && value <= 0xDFFFu)) {
    return false;
  }
  code = value;
  at += length;
  return true;
}

bool isControlCharacter(std::uint32_t code) {
  return code < 0x20u || (code >= 0x7Fu && code <= 0x9Fu);
}

std::string printableUtf8(std::string_view text) {
  std::string shown;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    std::uint32_t code = 0;
    if (!nextCharacter(text, at, code)) {
      shown += replacement;
      // One byte only: a cut E2 82 gives two replacements.
      ++at;
    } else if (isControlCharacter(code)) {
      shown += replacement;
    } else {
      shown += text.substr(start, at - start);
    }
  }
  return shown;
}

}  // namespace talmira::tools
