#include "console/console_writer.h"

#include "console/terminal_glyphs.h"
#include "platform/platform.h"

#include <cstring>

namespace talmira {

namespace {

constexpr int64_t consoleWidth = 80;

// Pieces are at most a glyph long, so none is ever split between two writes.
void put(ConsoleWriter& console, std::string_view piece) {
  if (console.held + piece.size() > sizeof console.text) writeOutConsole(console);
  std::memcpy(console.text + console.held, piece.data(), piece.size());
  console.held = static_cast<uint16_t>(console.held + piece.size());
}

void putLineEnd(ConsoleWriter& console) {
  put(console, "\r\n");
  console.column = 1;
}

// The character set is read from the locale's files: the text before the
// item goes out first, so that the console at those calls shows what a
// writer holding nothing back would have shown.
void learnCharset(ConsoleWriter& console, std::string_view item) {
  for (char c : item) {
    if (!needsGlyph(static_cast<uint8_t>(c))) continue;
    writeOutConsole(console);
    console.utf8 = terminalTakesUtf8();
    console.charsetKnown = true;
    return;
  }
}

void endItem(ConsoleWriter& console) {
  if (!console.holdsText) writeOutConsole(console);
}

}  // namespace

void writeConsoleText(ConsoleWriter& console, std::string_view item, ConsoleText source) {
  bool glyphs = source == ConsoleText::fromDataFiles && console.toTerminal;
  if (glyphs && !console.charsetKnown) learnCharset(console, item);
  int64_t length = static_cast<int64_t>(item.size());
  if (console.column > 1 && console.column - 1 + length > consoleWidth) putLineEnd(console);
  for (const char& c : item) {
    uint8_t byte = static_cast<uint8_t>(c);
    switch (byte) {
      case 13:
      case 10: putLineEnd(console); break;
      case 0: break;
      case 9:
        put(console, {&c, 1});
        console.column = ((console.column - 1) / 8 + 1) * 8 + 1;
        break;
      case 11:
      case 12:
        put(console, {&c, 1});
        console.column = 1;
        break;
      default:
        if (glyphs && needsGlyph(byte)) {
          put(console, console.utf8 ? utf8Glyph(byte) : "?");
        } else {
          put(console, {&c, 1});
        }
        ++console.column;
    }
  }
  endItem(console);
}

void endConsoleLine(ConsoleWriter& console) {
  putLineEnd(console);
  endItem(console);
}

void writeOutConsole(ConsoleWriter& console) {
  writeStandardOutput(console.text, console.held);
  console.held = 0;
}

}  // namespace talmira
