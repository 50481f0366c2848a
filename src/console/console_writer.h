// The writer of all ordinary console text. It keeps the console column,
// writes line ends as 13 10, and starts a new line before an item that no
// longer fits in 80 columns (an item is never split).
#pragma once

#include <cstdint>
#include <string_view>

namespace talmira {

// Text that came from the host's files may hold any byte; on a terminal such
// bytes are shown as glyphs, so that no control sequence from a data file
// ever reaches it. The operator's own text is written as typed.
enum class ConsoleText : uint8_t { asTyped, fromDataFiles };

inline constexpr uint16_t consoleBufferSize = 1024;

struct ConsoleWriter {
  int64_t column = 1;
  bool toTerminal = false;
  bool charsetKnown = false;  // the terminal's character set is asked for once, when first needed
  bool utf8 = false;
  // A writer that holds its text collects it until writeOutConsole, or until
  // the buffer is full; otherwise each item goes out as one write.
  bool holdsText = false;
  uint16_t held = 0;
  uint8_t text[consoleBufferSize];
};

void writeConsoleText(ConsoleWriter& console, std::string_view item,
                      ConsoleText source = ConsoleText::asTyped);
void endConsoleLine(ConsoleWriter& console);
// Writes the held text to the console in one write.
void writeOutConsole(ConsoleWriter& console);

}  // namespace talmira
