#include "console/console_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

namespace talmira {
namespace {

// Runs `write` with standard output going into a pipe, and gives the bytes.
template <typename Write>
std::string capturedOutput(Write write) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(ends[1], STDOUT_FILENO);
  ::close(ends[1]);
  write();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::string bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<size_t>(got));
  ::close(ends[0]);
  return bytes;
}

struct Written {
  std::string bytes;
  int64_t column;
};

Written writeItems(std::initializer_list<std::string> items, int64_t startColumn = 1) {
  ConsoleWriter console;
  console.column = startColumn;
  std::string bytes = capturedOutput([&] {
    for (const std::string& item : items) writeConsoleText(console, item);
  });
  return {bytes, console.column};
}

TEST(ConsoleWriter, BytesAndColumns) {
  struct Case {
    std::string item;
    std::string bytes;
    int64_t column;
  };
  const Case cases[] = {
      {"abc", "abc", 4},
      {"a\rb", "a\r\nb", 2},
      {"a\nb", "a\r\nb", 2},
      {std::string("a\0b", 3), "ab", 3},
      {"\t", "\t", 9},
      {"abcdefgh\t", "abcdefgh\t", 17},
      {"abcdefg\t", "abcdefg\t", 9},
      {"ab\x0b", "ab\x0b", 1},
      {"ab\x0c", "ab\x0c", 1},
      {"\x1b[2J\x82", "\x1b[2J\x82", 6},  // not a terminal: every byte as it is
  };
  for (const Case& c : cases) {
    Written written = writeItems({c.item});
    EXPECT_EQ(written.bytes, c.bytes) << c.item;
    EXPECT_EQ(written.column, c.column) << c.item;
  }
}

TEST(ConsoleWriter, WrapsBeforeAnItemThatNoLongerFits) {
  const std::string forty(40, 'x');
  const std::string eighty(80, 'y');
  const std::string long90(90, 'z');
  EXPECT_EQ(writeItems({forty, forty}).bytes, forty + forty);
  EXPECT_EQ(writeItems({forty, forty + "!"}).bytes, forty + "\r\n" + forty + "!");
  EXPECT_EQ(writeItems({eighty}).bytes, eighty);
  EXPECT_EQ(writeItems({long90}).bytes, long90);
  EXPECT_EQ(writeItems({"a", long90}).bytes, "a\r\n" + long90);
  // Control bytes count in the item's length.
  EXPECT_EQ(writeItems({std::string(79, 'w'), std::string("\0\0", 2)}).bytes,
            std::string(79, 'w') + "\r\n");
  EXPECT_EQ(writeItems({"\r"}, 80).bytes, "\r\n");
  EXPECT_EQ(writeItems({"ab"}, 80).bytes, "\r\nab");
}

TEST(ConsoleWriter, LineEnd) {
  ConsoleWriter console;
  console.column = 33;
  EXPECT_EQ(capturedOutput([&] { endConsoleLine(console); }), "\r\n");
  EXPECT_EQ(console.column, 1);
}

TEST(ConsoleWriter, DataFileBytesOnATerminal) {
  struct Case {
    bool utf8;
    std::string item;
    std::string shown;
  };
  const Case cases[] = {
      {true, "\x1b[31m", "\xE2\x86\x90[31m"},
      {true, "\x82t\x7f", "\xC3\xA9t\xE2\x8C\x82"},
      {true, "\x01\x08\x0e\x1f\xff", "\xE2\x98\xBA\xE2\x97\x98\xE2\x99\xAB\xE2\x96\xBC\xC2\xA0"},
      {false, "\x1b[31m\x82", "?[31m?"},
      {true, "a\tb\rc", "a\tb\r\nc"},
  };
  for (const Case& c : cases) {
    ConsoleWriter console;
    console.toTerminal = true;
    console.charsetKnown = true;
    console.utf8 = c.utf8;
    std::string bytes =
        capturedOutput([&] { writeConsoleText(console, c.item, ConsoleText::fromDataFiles); });
    EXPECT_EQ(bytes, c.shown);
    // One column per byte, however many bytes its glyph takes.
    if (c.item.find('\r') == std::string::npos) {
      EXPECT_EQ(console.column, 1 + static_cast<int64_t>(c.item.size()));
    }
  }
  // The operator's own text is written as typed, even on a terminal.
  ConsoleWriter console;
  console.toTerminal = true;
  EXPECT_EQ(capturedOutput([&] { writeConsoleText(console, "\x82"); }), "\x82");
}

// A writer that holds its text writes nothing until told to, or until its
// buffer is full, and then exactly the bytes that it would have written at once.
TEST(ConsoleWriter, HeldTextGoesOutUnchanged) {
  const std::string long1000(1000, 'x');
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  const std::initializer_list<std::string> items = {
      "\n", "Title", "\t", long1000, alphabet, alphabet, std::string("\0\r", 2)};
  const std::string atOnce = writeItems(items).bytes;

  ConsoleWriter console;
  console.holdsText = true;
  std::string whileHeld = capturedOutput([&] {
    for (const std::string& item : items) writeConsoleText(console, item);
    endConsoleLine(console);
  });
  std::string afterwards = capturedOutput([&] { writeOutConsole(console); });
  // The buffer filled once, inside the first alphabet.
  EXPECT_EQ(whileHeld, atOnce.substr(0, consoleBufferSize));
  EXPECT_EQ(whileHeld + afterwards, atOnce + "\r\n");
  EXPECT_EQ(capturedOutput([&] { writeOutConsole(console); }), "");
}

// Asking for the terminal's character set reads files: what is held goes
// out before, so that the console at those calls shows all text before the item.
TEST(ConsoleWriter, HeldTextGoesOutBeforeTheCharacterSetIsAskedFor) {
  ConsoleWriter console;
  console.holdsText = true;
  console.toTerminal = true;
  EXPECT_EQ(capturedOutput([&] {
              writeConsoleText(console, "abc");
              writeConsoleText(console, "plain", ConsoleText::fromDataFiles);
              writeConsoleText(console, "d\x82", ConsoleText::fromDataFiles);
            }),
            "abcplain");
  EXPECT_TRUE(console.charsetKnown);
  EXPECT_EQ(capturedOutput([&] { writeOutConsole(console); }), console.utf8 ? "d\xC3\xA9" : "d?");
}

}  // namespace
}  // namespace talmira
