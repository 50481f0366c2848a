#include "page/chart_text.h"

#include "common/utf8_text.h"

#include <string_view>

namespace talmira::tools {

namespace {

constexpr std::string_view ellipsis = "\xe2\x80\xa6";

// A character's width in hundredths of the font's size, above what the wide fonts give it
// (DejaVu Sans, Segoe UI, Roboto): the widest capitals and symbols a full size, any other
// character of Latin, Greek or Cyrillic 1.05, and from the arrows on (code page 437's symbols,
// boxes and blocks, and the wide CJK) 1.3, as a colour emoji stands wider than its size. A byte
// that starts no character is drawn as U+FFFD.
int64_t characterWidth(uint32_t code) {
  if (code >= 0x2190) return 130;
  if (code >= 0x80) return 105;
  const auto c = static_cast<char>(code);
  if (std::string_view(" .,:;'|!`ijlI").find(c) != std::string_view::npos) return 45;
  if (std::string_view("MWmw@%").find(c) != std::string_view::npos) return 105;
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return 70;
  return 85;
}

// The next character's width in hundredths of the font's size, and `at` past it.
int64_t nextWidth(std::string_view text, size_t& at) {
  uint32_t code = 0;
  if (!nextCharacter(text, at, code)) {
    ++at;
    code = 0xFFFD;
  }
  return characterWidth(code);
}

// The text's width in hundredths of a unit.
int64_t hundredths(std::string_view text, int64_t size) {
  int64_t sum = 0;
  for (size_t at = 0; at < text.size();) sum += nextWidth(text, at) * size;
  return sum;
}

}  // namespace

int64_t textWidth(std::string_view text, int64_t size) {
  return (hundredths(text, size) + 99) / 100;
}

std::string fittedText(std::string_view text, int64_t size, int64_t width) {
  if (textWidth(text, size) <= width) return std::string(text);
  const int64_t room = width * 100 - hundredths(ellipsis, size);
  int64_t sum = 0;
  size_t cut = 0;
  for (size_t at = 0; at < text.size();) {
    sum += nextWidth(text, at) * size;
    if (sum > room) break;
    cut = at;
  }
  return std::string(text.substr(0, cut)) + std::string(ellipsis);
}

}  // namespace talmira::tools
