/*
 * Turns a stored name into UTF-8 text byte by byte, keeping printable ASCII and looking up other
 * nonzero bytes in nameGlyphs.
 */
#include "support/shown_names.h"

#include <algorithm>
#include <stdexcept>

namespace talmira::test {

std::string shownName(const std::string& stored) {
  std::string shown;
  for (const char c : stored) {
    const auto byte = static_cast<unsigned char>(c);
    // Zeros go before the trimming, so an ending of mixed blanks and zeros disappears whole.
    if (byte == 0) continue;
    if (byte >= 32 && byte <= 126) {
      shown += c;
      continue;
    }
    const auto glyph = std::find_if(nameGlyphs.begin(), nameGlyphs.end(),
                                    [byte](const NameGlyph& g) { return g.byte == byte; });
    if (glyph == nameGlyphs.end()) throw std::out_of_range("no glyph for a name byte");
    shown += glyph->shown;
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

}  // namespace talmira::test
