// What a player sees of a stored race name, by the tests' own table of the
// glyphs of code page 437 that the random games put in names.
#pragma once

#include <array>
#include <string>

namespace talmira::test {

struct NameGlyph {
  unsigned char byte;
  const char* shown;  // in UTF-8
};

// The bytes beside printable ASCII that randomGame puts in names, in byte
// order, with their glyphs.
inline constexpr std::array<NameGlyph, 18> nameGlyphs = {{
    {0x01, "\u263A"},
    {0x07, "\u2022"},
    {0x09, "\u25CB"},
    {0x0A, "\u25D9"},
    {0x0D, "\u266A"},
    {0x1B, "\u2190"},
    {0x1F, "\u25BC"},
    {0x7F, "\u2302"},
    {0x81, "\u00FC"},
    {0x82, "\u00E9"},
    {0x9B, "\u00A2"},
    {0xA4, "\u00F1"},
    {0xB0, "\u2591"},
    {0xC9, "\u2554"},
    {0xE1, "\u00DF"},
    {0xE3, "\u03C0"},
    {0xF2, "\u2265"},
    {0xFF, "\u00A0"},
}};

// The name as a PC screen shows it: zero bytes left out, trailing blanks
// removed. Throws std::out_of_range for a byte that the table lacks.
std::string shownName(const std::string& stored);

}  // namespace talmira::test
