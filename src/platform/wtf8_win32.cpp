/*
 * Converts names and shown text between UTF-16 and the program's bytes, one code point at a time.
 * Towards bytes, surrogate pairs are joined and each code point is written by appendUnit; towards
 * UTF-16, decodeOne reads a sequence and appendWide writes one or two units. The two decoding
 * loops differ in what they do with bad bytes: wideFromWtf8 gives up, shownWide puts in a
 * replacement and goes on.
 */
#include "platform/wtf8_win32.h"

#include <cstdint>

namespace talmira {

namespace {

// A lone surrogate takes the three-byte branch like any other code below 0x10000: 0xD800 becomes
// ED A0 80.
void appendUnit(std::string& text, uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void appendWide(std::wstring& wide, uint32_t code) {
  if (code < 0x10000) {
    wide += static_cast<wchar_t>(code);
  } else {
    // U+1F600 leaves 0xF600 here; its upper ten bits give 0xD83D and its lower ten 0xDE00.
    code -= 0x10000;
    wide += static_cast<wchar_t>(0xD800 | (code >> 10));
    wide += static_cast<wchar_t>(0xDC00 | (code & 0x3FF));
  }
}

enum class Decoded : uint8_t { code, invalid, incomplete };

// One sequence at the start of `text`: its code point and length. Surrogates
// (ED A0..BF xx) are accepted, overlong forms and values past U+10FFFF not.
Decoded decodeOne(std::string_view text, uint32_t& code, size_t& length) {
  // `text` must not be empty. An invalid result leaves `length` at 1, so that a caller can skip a
  // single byte and try again at the next.
  const auto lead = static_cast<uint8_t>(text[0]);
  length = 1;
  if (lead < 0x80) {
    code = lead;
    return Decoded::code;
  }
  uint32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    lowest = 0x10000;
  } else {
    return Decoded::invalid;
  }
  for (size_t i = 1; i < length; ++i) {
    // Bytes are checked in order, so E2 82 at the end of the text is incomplete, while E2 41 is
    // invalid at once.
    if (i >= text.size()) return Decoded::incomplete;
    const auto next = static_cast<uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) {
      length = 1;
      return Decoded::invalid;
    }
    code = (code << 6) | (next & 0x3Fu);
  }
  // Catches what the lead byte cannot tell: E0 80 80 gives 0, below 0x800, and F4 90 80 80 gives
  // 0x110000.
  if (code < lowest || code > 0x10FFFF) {
    length = 1;
    return Decoded::invalid;
  }
  return Decoded::code;
}

}  // namespace

std::string wtf8FromWide(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t code = static_cast<uint16_t>(wide[i]);
    // A surrogate without its partner, the last unit included, skips the joining and is written as
    // it stands.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size()) {
      const uint32_t low = static_cast<uint16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    appendUnit(text, code);
  }
  return text;
}

bool wideFromWtf8(std::string_view text, std::wstring& wide) {
  wide.clear();
  // Enough for any input: no sequence gives more units than it has bytes.
  wide.reserve(text.size());
  while (!text.empty()) {
    uint32_t code = 0;
    size_t length = 0;
    // An incomplete end fails too, and `wide` then still holds what was decoded before it.
    if (decodeOne(text, code, length) != Decoded::code) return false;
    appendWide(wide, code);
    text.remove_prefix(length);
  }
  return true;
}

std::wstring shownWide(std::string_view text, size_t& pending) {
  std::wstring wide;
  wide.reserve(text.size());
  pending = 0;
  while (!text.empty()) {
    uint32_t code = 0;
    size_t length = 0;
    const Decoded decoded = decodeOne(text, code, length);
    if (decoded == Decoded::incomplete) {
      // After "A" E2 82, the result is "A" and `pending` is 2.
      pending = text.size();
      break;
    }
    appendWide(wide, decoded == Decoded::code ? code : 0xFFFD);
    text.remove_prefix(length);
  }
  return wide;
}

}  // namespace talmira
