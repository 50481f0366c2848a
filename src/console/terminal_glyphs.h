// How a terminal shows a byte from a data file that is no printable ASCII.
#pragma once

#include <cstdint>

namespace talmira {

// True for the bytes 1-8, 14-31 and 127-255: those a terminal would take as
// control codes or as part of a multi-byte character.
bool needsGlyph(uint8_t byte);
// The glyph of a byte from 1 to 255 as the PC screen showed it, in UTF-8.
const char* utf8Glyph(uint8_t byte);

}  // namespace talmira
