#include "console/console_writer.h"

#include "console/terminal_glyphs.h"
#include "platform/platform.h"

#include <string>

namespace talmira {

namespace {

constexpr int64_t consoleWidth = 80;

void appendLineEnd(std::string& out, ConsoleWriter& console) {
  out += "\r\n";
  console.column = 1;
}

void appendShown(std::string& out, ConsoleWriter& console, uint8_t byte) {
  if (!console.charsetKnown) {
    console.utf8 = terminalTakesUtf8();
    console.charsetKnown = true;
  }
  out += console.utf8 ? utf8Glyph(byte) : "?";
}

}  // namespace

void writeConsoleText(ConsoleWriter& console, std::string_view item, ConsoleText source) {
  bool glyphs = source == ConsoleText::fromDataFiles && console.toTerminal;
  std::string out;
  out.reserve(item.size() + 2);
  int64_t length = static_cast<int64_t>(item.size());
  if (console.column > 1 && console.column - 1 + length > consoleWidth) {
    appendLineEnd(out, console);
  }
  for (char c : item) {
    uint8_t byte = static_cast<uint8_t>(c);
    switch (byte) {
      case 13:
      case 10: appendLineEnd(out, console); break;
      case 0: break;
      case 9:
        out += c;
        console.column = ((console.column - 1) / 8 + 1) * 8 + 1;
        break;
      case 11:
      case 12:
        out += c;
        console.column = 1;
        break;
      default:
        if (glyphs && needsGlyph(byte)) {
          appendShown(out, console, byte);
        } else {
          out += c;
        }
        ++console.column;
    }
  }
  writeStandardOutput(reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

void endConsoleLine(ConsoleWriter& console) {
  console.column = 1;
  writeStandardOutput(reinterpret_cast<const uint8_t*>("\r\n"), 2);
}

}  // namespace talmira
