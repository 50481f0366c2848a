// The whole job through the built program: the host files read, the
// planets scored, the standings on the console and in talmira.log, and the
// messages appended to messpnt.ext and mess.ext. Every run goes on a fresh
// directory given as the working directory, so the title shows ".\".
#include "game_fixture.h"
#include "publish_expectations.h"
#include "support/host_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

namespace talmira::test {
namespace {

// Races named "Race 01" to "Race 11", none taking part, no planet owned.
Game namedGame(int16_t turn) {
  Game game;
  for (int i = 0; i < 11; ++i) {
    game.names[i] = "Race " + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
  }
  game.turn = turn;
  return game;
}

// Sets planet `number` (1 to 500); the planets before it stay unowned, at (0, 0).
void placePlanet(Game& game, size_t number, Planet planet) {
  if (game.planets.size() < number) game.planets.resize(number, Planet{0, 0, 0});
  game.planets[number - 1] = planet;
}

void cutFile(const std::string& path, size_t size) {
  writeFileBytes(path, readFileBytes(path).substr(0, size));
}

void appendToFile(const std::string& path, const std::string& bytes) {
  writeFileBytes(path, readFileBytes(path) + bytes);
}

// A byte pattern that no run writes.
std::string oldBytes(size_t size, char first) {
  std::string bytes;
  for (size_t k = 0; k < size; ++k) bytes += static_cast<char>(first + static_cast<char>(k % 23));
  return bytes;
}

// Nothing goes to standard error, where a sanitizer would report.
RunResult runIn(const TempDir& dir, RunAs user = RunAs::caller) {
  RunRequest request;
  request.command = {TALMIRA_BINARY, {}, dir.path, {}, 0, user};
  RunResult result = runProgram(request);
  EXPECT_EQ(result.err, "");
  return result;
}

// A run in a directory that held no log and no message files: the report on
// the console and in the log, one message per recipient from position 1.
void expectFreshRun(const TempDir& dir, const Report& report, RunAs user = RunAs::caller) {
  RunResult result = runIn(dir, user);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, titleBlock(".\\") + consoleEcho(report));
  EXPECT_EQ(readFileBytes(dir.at("talmira.log")), logText(report));
  EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")),
            word(static_cast<int32_t>(report.recipients.size())) + newEntries(report, 1));
  EXPECT_EQ(readFileBytes(dir.at("mess.ext")), newTexts(report));
}

// A run that stops in the message append: the echo and the log are complete.
void expectAppendFailure(const RunResult& result, const TempDir& dir, const Report& report,
                         const std::string& message, const std::string& place) {
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, titleBlock(".\\") + consoleEcho(report) + failureReport(message, place));
  EXPECT_EQ(readFileBytes(dir.at("talmira.log")), logText(report));
}

// ---------------------------------------------------------------- whole runs

TEST(PublishWholeRun, ThreeRacesInADirectoryWithoutMessageFiles) {
  TempDir dir;
  Game game = namedGame(17);
  game.names[0] = "Sirius";
  game.names[1] = "Vega";
  game.names[4] = "Altair";
  game.names[8] = "Deneb";
  game.active[1] = 1;
  game.active[4] = 1;
  game.active[8] = 1;
  placePlanet(game, 1, {9, 2500, 2000});  // 30
  placePlanet(game, 2, {1, 2500, 2000});  // 30 for a race that does not take part
  placePlanet(game, 3, {2, 2000, 2000});  // 10
  placePlanet(game, 4, {5, 3000, 3000});  // -7
  placePlanet(game, 5, {9, 2000, 2512});  // 30
  writeGame(dir.path, game);

  RunResult result = runIn(dir);

  const std::string deneb = "Deneb" + std::string(15, ' ') + "    6.0\r";
  const std::string vega = "Vega" + std::string(16, ' ') + "    1.0\r";
  const std::string altair = "Altair" + std::string(14, ' ') + "    0.7\r";
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, titleBlock(".\\") + "\r\nTurno 17\r\n\r\n" + deneb + "\n" + vega + "\n" +
                            altair + "\n\r\n");
  EXPECT_EQ(readFileBytes(dir.at("talmira.log")),
            "\r\nTurno 17\r\n\r\n" + deneb + "\n" + vega + "\n" + altair + "\n");
  const std::string text = encoded("<<< PUNTEGGIO >>>\r\rTurno 17\r\r" + deneb + vega + altair);
  EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")),
            word(3) + indexEntry(9, 1, 113) + indexEntry(2, 114, 113) + indexEntry(5, 227, 113));
  EXPECT_EQ(readFileBytes(dir.at("mess.ext")), text + text + text);
}

// Races own planets but none takes part: four report lines, no message, and
// the count goes back as it was.
TEST(PublishWholeRun, NoParticipantWritesTheCountBackUnchanged) {
  struct Case {
    const char* what;
    bool messageFilesBefore;
  };
  const Case cases[] = {{"no message files", false}, {"an index with two messages", true}};
  const std::string index = word(2) + indexEntry(3, 1, 7) + indexEntry(4, 8, 5) + "stale";
  const std::string texts = oldBytes(30, 'a');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Game game = namedGame(5);
    placePlanet(game, 1, {4, 2500, 2000});
    writeGame(dir.path, game);
    if (c.messageFilesBefore) {
      writeFileBytes(dir.at("messpnt.ext"), index);
      writeFileBytes(dir.at("mess.ext"), texts);
    }

    RunResult result = runIn(dir);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, titleBlock(".\\") + "\r\nTurno 5\r\n\r\n\r\n");
    EXPECT_EQ(readFileBytes(dir.at("talmira.log")), "\r\nTurno 5\r\n\r\n");
    EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")),
              c.messageFilesBefore ? index : std::string(2, '\0'));
    EXPECT_EQ(readFileBytes(dir.at("mess.ext")), c.messageFilesBefore ? texts : "");
  }
}

TEST(PublishWholeRun, ElevenParticipants) {
  TempDir dir;
  Game game = namedGame(32767);
  const char* const names[] = {"Achernar", "Betelgeuse", "Capella", "Denebola",
                               "Elnath",   "Fomalhaut",  "Gacrux",  "Hadar",
                               "Izar",     "Jabbah",     "Kochab"};
  for (int i = 0; i < 11; ++i) {
    game.names[i] = names[i];
    game.active[i] = static_cast<int16_t>(i + 1);
  }
  const Planet planets[] = {
      {2, 2500, 2000},  {3, 0, 0},        {4, 2500, 2000}, {5, 2000, 2000},  {5, 2000, 2000},
      {6, 3000, 3000},  {7, 2500, 2000},  {7, 2500, 2000}, {7, 2500, 2000},  {8, 1000, 2000},
      {10, 2500, 2000}, {10, 2000, 2000}, {11, 0, 0},      {11, 4000, 4000},
  };
  for (size_t k = 0; k < std::size(planets); ++k) placePlanet(game, 30 * k + 1, planets[k]);
  writeGame(dir.path, game);

  // Equal totals keep race order: Capella's 30 before Denebola's, Achernar's 0 before Izar's.
  const Report report = makeReport("Turno 32767", {
                                                      {7, raceLine("Gacrux", "   9.0")},
                                                      {10, raceLine("Jabbah", "   4.0")},
                                                      {2, raceLine("Betelgeuse", "   3.0")},
                                                      {4, raceLine("Denebola", "   3.0")},
                                                      {5, raceLine("Elnath", "   2.0")},
                                                      {8, raceLine("Hadar", "   1.0")},
                                                      {1, raceLine("Achernar", "   0.0")},
                                                      {9, raceLine("Izar", "   0.0")},
                                                      {6, raceLine("Fomalhaut", "   0.7")},
                                                      {3, raceLine("Capella", "  -6.3")},
                                                      {11, raceLine("Kochab", " -12.6")},
                                                  });
  ASSERT_EQ(totalLength(report), 340);
  expectFreshRun(dir, report);
}

// ----------------------------------------------------------------------- log

TEST(PublishLog, ALongerOldLogIsReplacedByExactlyTheNewText) {
  TempDir dir;
  Game game = namedGame(3);
  game.names[0] = "Orion";
  game.active[0] = 1;
  writeGame(dir.path, game);
  writeFileBytes(dir.at("talmira.log"), oldBytes(1000, 'A') + "\x1A");

  RunResult result = runIn(dir);

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir.at("talmira.log")),
            "\r\nTurno 3\r\n\r\nOrion" + std::string(15, ' ') + "    0.0\r\n");
}

// Names hold whatever the players typed: the log keeps every byte, the
// console leaves out zero bytes and starts a new line at 13 and at 10.
TEST(PublishLog, NamesReachTheLogAsStored) {
  TempDir dir;
  Game game = namedGame(3);
  const std::string controls("Ab\0cd\rEf\ngh", 11);
  game.names[0] = controls;
  game.names[1] = "Lyra";
  game.names[2] = std::string(20, '\0');
  game.active[0] = 1;
  game.active[1] = 1;
  game.active[2] = 1;
  writeGame(dir.path, game);

  RunResult result = runIn(dir);

  const std::string score = "    0.0\r\n";
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, titleBlock(".\\") + "\r\nTurno 3\r\n\r\n" + "Abcd\r\nEf\r\ngh" +
                            std::string(9, ' ') + score + "Lyra" + std::string(16, ' ') + score +
                            score + "\r\n");
  EXPECT_EQ(readFileBytes(dir.at("talmira.log")),
            "\r\nTurno 3\r\n\r\n" + controls + std::string(9, ' ') + score + "Lyra" +
                std::string(16, ' ') + score + std::string(20, '\0') + score);

  // In the messages a zero byte is stored as 13, a carriage return as 26 and
  // a line feed as 23; the first race line starts at offset 28.
  const std::string texts = readFileBytes(dir.at("mess.ext"));
  const Report report = makeReport("Turno 3", {{1, raceLine(controls, "   0.0")},
                                               {2, raceLine("Lyra", "   0.0")},
                                               {3, raceLine(std::string(20, '\0'), "   0.0")}});
  EXPECT_EQ(texts, newTexts(report));
  ASSERT_GT(texts.size(), 36u);
  EXPECT_EQ(texts.substr(28, 9), std::string("\x4E\x6F\x0D\x70\x71\x1A\x52\x73\x17", 9));
}

// ------------------------------------------------------------------ messages

TEST(PublishMessages, EveryTextBeginsWithTheEncodedHeading) {
  TempDir dir;
  Game game = namedGame(17);
  game.names[3] = "Ab";
  game.names[6] = "Cd";
  game.active[3] = 1;
  game.active[6] = 1;
  placePlanet(game, 1, {7, 2500, 2000});
  writeGame(dir.path, game);

  RunResult result = runIn(dir);

  // "<<< PUNTEGGIO >>>" 13, 13, "Turno 17" 13, 13, then "Cd" and "Ab" with
  // 18 blanks, a blank and "   3.0" or "   0.0", 13: all plus 13.
  const std::string heading(
      "\x49\x49\x49\x2D\x5D\x62\x5B\x61\x52\x54\x54\x56\x5C\x2D\x4B\x4B\x4B\x1A", 18);
  const std::string turn("\x1A\x61\x82\x7F\x7B\x7C\x2D\x3E\x44\x1A\x1A", 11);
  const std::string blanks(19, '\x2D');
  const std::string text = heading + turn + "\x50\x71" + blanks + "\x2D\x2D\x2D\x40\x3B\x3D\x1A" +
                           "\x4E\x6F" + blanks + "\x2D\x2D\x2D\x3D\x3B\x3D\x1A";
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")),
            word(2) + indexEntry(7, 1, 85) + indexEntry(4, 86, 85));
  EXPECT_EQ(readFileBytes(dir.at("mess.ext")), text + text);
}

// Five counted messages; the last entry's recipient is never looked at, and
// old bytes after it belong to no message.
TEST(PublishMessages, AnAppendStartsAtTheEndOfTheLastCountedText) {
  struct Case {
    size_t textFileSize;
  };
  // Longer than the new texts reach, ending inside them, ending where they
  // start, ending before the last counted text ends.
  const Case cases[] = {{300}, {100}, {60}, {40}};
  const std::string entries = indexEntry(1, 1, 10) + indexEntry(2, 11, 10) + indexEntry(3, 21, 10) +
                              indexEntry(4, 31, 10) + indexEntry(77, 41, 20);
  const std::string index = word(5) + entries + oldBytes(30, 'a');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textFileSize);
    TempDir dir;
    Game game = namedGame(17);
    game.active[2] = 1;
    game.active[5] = 1;
    placePlanet(game, 1, {6, 2500, 2000});
    writeGame(dir.path, game);
    writeFileBytes(dir.at("messpnt.ext"), index);
    const std::string texts = oldBytes(c.textFileSize, 'A');
    writeFileBytes(dir.at("mess.ext"), texts);

    RunResult result = runIn(dir);

    const Report report = makeReport(
        "Turno 17", {{6, raceLine("Race 06", "   3.0")}, {3, raceLine("Race 03", "   0.0")}});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")), word(7) + entries + indexEntry(6, 61, 85) +
                                                        indexEntry(3, 146, 85) + index.substr(58));
    const std::string after = readFileBytes(dir.at("mess.ext"));
    ASSERT_EQ(after.size(), std::max<size_t>(c.textFileSize, 230));
    EXPECT_EQ(after.substr(0, std::min<size_t>(c.textFileSize, 60)), texts.substr(0, 60));
    EXPECT_EQ(after.substr(60, 170), newTexts(report));
    if (c.textFileSize > 230) {
      EXPECT_EQ(after.substr(230), texts.substr(230));
    }
  }
}

TEST(PublishMessages, CountZeroWritesOverStaleBytes) {
  TempDir dir;
  Game game = namedGame(17);
  game.active[1] = 1;
  writeGame(dir.path, game);
  const std::string staleIndex = oldBytes(40, 'a');
  const std::string staleTexts = oldBytes(500, 'A');
  writeFileBytes(dir.at("messpnt.ext"), word(0) + staleIndex);
  writeFileBytes(dir.at("mess.ext"), staleTexts);

  RunResult result = runIn(dir);

  const Report report = makeReport("Turno 17", {{2, raceLine("Race 02", "   0.0")}});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")),
            word(1) + indexEntry(2, 1, 57) + staleIndex.substr(8));
  EXPECT_EQ(readFileBytes(dir.at("mess.ext")), newTexts(report) + staleTexts.substr(57));
}

// An index whose count or last counted entry gives no text position of 1 or
// more: the run stops before anything is written.
TEST(PublishMessages, ABadIndexStopsTheAppendBeforeAnyWrite) {
  struct Case {
    const char* what;
    std::string index;
    bool textFileBefore;
  };
  const std::string entry = indexEntry(1, 1, 20);
  const Case cases[] = {
      {"count -1", word(-1) + entry, true},
      {"count -1 without mess.ext", word(-1) + entry, false},
      {"count -32767", word(-32767) + entry, true},
      // The count less one wraps to 32767: that entry lies far beyond the end.
      {"count -32768", word(-32768) + entry, true},
      {"last counted entry beyond the end", word(3) + entry, true},
      // The index ends where the last counted entry would begin: it is not cut, but missing.
      {"last counted entry wholly missing", word(2) + entry, true},
      {"last text ending at 0", word(2) + entry + indexEntry(2, -20, 20), true},
      {"last text of a negative length", word(1) + indexEntry(1, 5, -10), true},
      // The sum wraps in 32 bits to -2147483648.
      {"last text ending past the largest position", word(1) + indexEntry(1, 2147483647, 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Game game = namedGame(17);
    game.active[1] = 1;
    writeGame(dir.path, game);
    writeFileBytes(dir.at("messpnt.ext"), c.index);
    const std::string texts = oldBytes(20, 'A');
    if (c.textFileBefore) writeFileBytes(dir.at("mess.ext"), texts);

    RunResult result = runIn(dir);

    expectAppendFailure(result, dir, makeReport("Turno 17", {{2, raceLine("Race 02", "   0.0")}}),
                        "Bad record number", "0007:0002");
    EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")), c.index);
    EXPECT_EQ(readFileBytes(dir.at("mess.ext")), c.textFileBefore ? texts : "");
  }
}

// Indexes in shapes that neither the host nor talmira writes, each with the
// old mess.ext ending at the last byte that a counted entry claims: whatever
// the shape, no old byte may change, and the new messages are all there.
struct IndexShape {
  const char* name;
  std::string index;
  bool appends;  // false: "Bad record number", neither file changed
};

void PrintTo(const IndexShape& shape, std::ostream* out) { *out << shape.name; }

class PublishIndexShapes : public ::testing::TestWithParam<IndexShape> {};

// Texts of 10, 20 and 15 bytes back to back.
const std::string firstEntry = indexEntry(1, 1, 10);
const std::string middleEntry = indexEntry(2, 11, 20);
const std::string lastEntry = indexEntry(3, 31, 15);

TEST_P(PublishIndexShapes, NoOldTextByteChanges) {
  const IndexShape& shape = GetParam();
  TempDir dir;
  Game game = namedGame(17);
  game.active[2] = 1;
  game.active[5] = 1;
  placePlanet(game, 1, {6, 2500, 2000});
  writeGame(dir.path, game);
  writeFileBytes(dir.at("messpnt.ext"), shape.index);
  const std::string texts = oldBytes(45, 'A');
  writeFileBytes(dir.at("mess.ext"), texts);

  RunResult result = runIn(dir);

  const std::string indexAfter = readFileBytes(dir.at("messpnt.ext"));
  const std::string textsAfter = readFileBytes(dir.at("mess.ext"));
  const Report report = makeReport(
      "Turno 17", {{6, raceLine("Race 06", "   3.0")}, {3, raceLine("Race 03", "   0.0")}});
  if (!shape.appends) {
    expectAppendFailure(result, dir, report, "Bad record number", "0007:0002");
    EXPECT_EQ(indexAfter, shape.index);
    EXPECT_EQ(textsAfter, texts);
    return;
  }
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_GE(textsAfter.size(), texts.size());
  EXPECT_EQ(textsAfter.substr(0, texts.size()), texts);

  // A one-byte index counts 0: its byte is the low half of a count.
  const int16_t oldCount = shape.index.size() < 2 ? int16_t{0} : wordAt(shape.index, 1);
  const auto races = static_cast<int16_t>(report.recipients.size());
  ASSERT_EQ(indexAfter.size(), 2 + 8 * static_cast<size_t>(oldCount + races));
  EXPECT_EQ(wordAt(indexAfter, 1), oldCount + races);
  EXPECT_EQ(indexAfter.substr(2, shape.index.size() - std::min<size_t>(2, shape.index.size())),
            shape.index.substr(std::min<size_t>(2, shape.index.size())));
  const std::string text = newTexts(report).substr(0, static_cast<size_t>(totalLength(report)));
  std::vector<int32_t> starts;
  for (int16_t k = 0; k < races; ++k) {
    const size_t entry = 3 + 8 * static_cast<size_t>(oldCount + k);
    SCOPED_TRACE("new entry " + std::to_string(k + 1));
    EXPECT_EQ(wordAt(indexAfter, entry), report.recipients[static_cast<size_t>(k)]);
    EXPECT_EQ(wordAt(indexAfter, entry + 6), totalLength(report));
    const int32_t position = longAt(indexAfter, entry + 2);
    ASSERT_GE(position, 1);
    EXPECT_EQ(textsAfter.substr(static_cast<size_t>(position - 1), text.size()), text);
    starts.push_back(position);
  }
  std::sort(starts.begin(), starts.end());
  for (size_t k = 1; k < starts.size(); ++k) {
    EXPECT_GE(starts[k] - starts[k - 1], totalLength(report)) << "two new texts overlap";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PublishIndexShapes,
    ::testing::Values(
        IndexShape{"FirstAndLastEntrySwapped", word(3) + lastEntry + middleEntry + firstEntry,
                   true},
        // The fourth text is gone; its entry would start the new ones inside the third.
        IndexShape{"NegativeLastLength",
                   word(4) + firstEntry + middleEntry + lastEntry + indexEntry(4, 46, -15), true},
        IndexShape{"LastPositionZero",
                   word(4) + firstEntry + middleEntry + lastEntry + indexEntry(4, 0, 20), true},
        // What a count of 256 becomes when the index is cut to one byte.
        IndexShape{"OneByteZero", std::string(1, '\0'), true},
        // The count then claims an entry that is not there.
        IndexShape{"OneByteOne", std::string(1, '\1'), false}),
    [](const ::testing::TestParamInfo<IndexShape>& param) {
      return std::string(param.param.name);
    });

// The end of the index cuts the last counted entry, whose position or
// length is then partly lost: the new texts go after the end of mess.ext,
// over no counted text, and the new entries where the count puts them, so
// that the cut entry stays counted with zeros for its missing bytes.
TEST(PublishMessages, ALastEntryCutShortByTheEndOfTheIndex) {
  struct Case {
    const char* what;
    std::string wholeEntries;  // the counted entries before the last one
    std::string lastEntry;
    size_t kept;  // bytes of the last entry in the file, 1 to 7
    size_t textFileSize;
    bool textFileBefore;
  };
  const Case cases[] = {
      // Read as zeros, the missing bytes would put the texts at 61, inside message 1.
      {"recipient and the low two bytes of the position, texts past 65,536 bytes",
       indexEntry(1, 1, 30000) + indexEntry(2, 30001, 30000) + indexEntry(3, 60001, 5596),
       indexEntry(4, 65597, 50), 4, 65646, true},
      // ... at 0, which is no position.
      {"one byte of the recipient", indexEntry(1, 1, 50), indexEntry(2, 51, 50), 1, 100, true},
      // ... at 300, far beyond the end of mess.ext.
      {"no top byte of the position, no length", indexEntry(1, 1, 50), indexEntry(4, 300, 77), 5,
       100, true},
      // ... at 41 + 44, inside the text of that entry.
      {"no top byte of the length", indexEntry(1, 1, 40), indexEntry(3, 41, 300), 7, 340, true},
      // ... at 52, leaving a gap in the new mess.ext.
      {"the only entry, mess.ext missing", "", indexEntry(6, 0x1234, 57), 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Game game = namedGame(17);
    game.active[4] = 1;
    writeGame(dir.path, game);
    const auto count = static_cast<int32_t>(c.wholeEntries.size() / 8 + 1);
    const std::string index = word(count) + c.wholeEntries + c.lastEntry.substr(0, c.kept);
    const std::string texts = oldBytes(c.textFileSize, 'A');
    writeFileBytes(dir.at("messpnt.ext"), index);
    if (c.textFileBefore) writeFileBytes(dir.at("mess.ext"), texts);

    RunResult result = runIn(dir);

    const Report report = makeReport("Turno 17", {{5, raceLine("Race 05", "   0.0")}});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, titleBlock(".\\") + consoleEcho(report));
    EXPECT_TRUE(readFileBytes(dir.at("messpnt.ext")) ==
                word(count + 1) + index.substr(2) + std::string(8 - c.kept, '\0') +
                    newEntries(report, static_cast<int32_t>(c.textFileSize) + 1));
    EXPECT_TRUE(readFileBytes(dir.at("mess.ext")) == texts + newTexts(report));
  }
}

// With a cut last entry the texts would start after the largest position
// there is: the run stops before anything is written.
TEST(PublishMessages, ACutLastEntryAndATextFileOfTheLargestPositionStopTheAppend) {
  TempDir dir;
  Game game = namedGame(17);
  game.active[1] = 1;
  writeGame(dir.path, game);
  const std::string index = word(1) + indexEntry(1, 1, 20).substr(0, 4);
  writeFileBytes(dir.at("messpnt.ext"), index);
  const std::string head = oldBytes(20, 'A');
  writeFileBytes(dir.at("mess.ext"), head);
  const int64_t largest = 2147483647;
  std::error_code error;
  std::filesystem::resize_file(dir.at("mess.ext"), static_cast<uintmax_t>(largest), error);
  if (error) GTEST_SKIP() << "no sparse file of 2 GiB here: " << error.message();

  RunResult result = runIn(dir);

  expectAppendFailure(result, dir, makeReport("Turno 17", {{2, raceLine("Race 02", "   0.0")}}),
                      "Bad record number", "0007:0002");
  EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")), index);
  EXPECT_EQ(fileSize(dir.at("mess.ext")), largest);
  std::ifstream texts(dir.at("mess.ext"), std::ios::binary);
  std::string headAfter(head.size(), '\0');
  texts.read(headAfter.data(), static_cast<std::streamsize>(headAfter.size()));
  EXPECT_EQ(headAfter, head);
}

// 242 is the largest byte that encodes (as 255), and a name that is not in
// the report is never encoded.
TEST(PublishMessages, NameBytesUpTo242AreEncoded) {
  TempDir dir;
  Game game = namedGame(1);
  game.names[0] = "X\xF2";
  game.names[1] = "Y\xF3\xFF";
  game.active[0] = 1;
  writeGame(dir.path, game);

  const Report report = makeReport("Turno 1", {{1, raceLine("X\xF2", "   0.0")}});
  expectFreshRun(dir, report);
  const std::string texts = readFileBytes(dir.at("mess.ext"));
  ASSERT_GT(texts.size(), 29u);
  EXPECT_EQ(texts[29], '\xFF');
}

// A byte that cannot be encoded stops the run after the echo and the log,
// before either message file is opened.
TEST(PublishMessages, ANameByteOf243OrMoreStopsTheRun) {
  struct Case {
    const char* byte;
    bool messageFilesBefore;
  };
  const Case cases[] = {{"\xF3", false}, {"\xFF", true}};
  const std::string index = word(1) + indexEntry(1, 1, 20);
  const std::string texts = oldBytes(20, 'A');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messageFilesBefore);
    TempDir dir;
    Game game = namedGame(1);
    game.names[2] = std::string("Z") + c.byte;
    game.active[0] = 1;
    game.active[2] = 1;
    writeGame(dir.path, game);
    if (c.messageFilesBefore) {
      writeFileBytes(dir.at("messpnt.ext"), index);
      writeFileBytes(dir.at("mess.ext"), texts);
    }

    RunResult result = runIn(dir);

    expectAppendFailure(result, dir,
                        makeReport("Turno 1", {{1, raceLine("Race 01", "   0.0")},
                                               {3, raceLine(std::string("Z") + c.byte, "   0.0")}}),
                        "Illegal function call", "0007:0001");
    EXPECT_EQ(fileExists(dir.at("messpnt.ext")), c.messageFilesBefore);
    EXPECT_EQ(fileExists(dir.at("mess.ext")), c.messageFilesBefore);
    if (c.messageFilesBefore) {
      EXPECT_EQ(readFileBytes(dir.at("messpnt.ext")), index);
      EXPECT_EQ(readFileBytes(dir.at("mess.ext")), texts);
    }
  }
}

// The count's 16 bits hold 32767 messages; an append that would go past
// them stops before anything is written.
TEST(PublishMessages, TheCountNeverPassesItsLargestValue) {
  struct Case {
    int16_t count;
    int participants;
    bool fits;
  };
  const Case cases[] = {
      {32765, 2, true}, {32766, 1, true}, {32767, 0, true}, {32766, 2, false}, {32767, 1, false},
  };
  const std::string texts = "0123456789";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " + " + std::to_string(c.participants));
    TempDir dir;
    Game game = namedGame(17);
    std::vector<Standing> ranked;
    if (c.participants >= 1) ranked.push_back({2, raceLine("Race 02", "   0.0")});
    if (c.participants >= 2) ranked.push_back({7, raceLine("Race 07", "   0.0")});
    for (const Standing& standing : ranked) game.active[standing.raceNumber - 1] = 1;
    writeGame(dir.path, game);
    const std::string index = word(c.count) +
                              std::string(8 * static_cast<size_t>(c.count - 1), '\0') +
                              indexEntry(1, 1, 10);
    writeFileBytes(dir.at("messpnt.ext"), index);
    writeFileBytes(dir.at("mess.ext"), texts);

    RunResult result = runIn(dir);

    const Report report = makeReport("Turno 17", ranked);
    if (c.fits) {
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(result.out, titleBlock(".\\") + consoleEcho(report));
      EXPECT_TRUE(readFileBytes(dir.at("messpnt.ext")) ==
                  word(c.count + c.participants) + index.substr(2) + newEntries(report, 11));
      EXPECT_EQ(readFileBytes(dir.at("mess.ext")), texts + newTexts(report));
    } else {
      expectAppendFailure(result, dir, report, "Overflow", "0007:0002");
      EXPECT_TRUE(readFileBytes(dir.at("messpnt.ext")) == index);
      EXPECT_EQ(readFileBytes(dir.at("mess.ext")), texts);
    }
  }
}

// ------------------------------------------------------------------- scoring

// A planet too far out stops the run while scoring, whoever owns it, before
// the log or a message file exists.
TEST(PublishScoringFailures, StopTheRunBeforeAnythingIsWritten) {
  struct Case {
    Planet planet;
    const char* message;
  };
  const Case cases[] = {
      {{4, 25171, 25171}, "Overflow"},
      {{4, -30768, -30768}, "Illegal function call"},
      {{9, -30768, 2000}, "Overflow"},  // race 9 does not take part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    Game game = namedGame(17);
    game.active[3] = 1;
    placePlanet(game, 1, {4, 2500, 2000});
    placePlanet(game, 7, c.planet);
    writeGame(dir.path, game);

    RunResult result = runIn(dir);

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, titleBlock(".\\") + failureReport(c.message, "0004:0001"));
    for (const char* name : {"talmira.log", "messpnt.ext", "mess.ext"}) {
      EXPECT_FALSE(fileExists(dir.at(name))) << name;
    }
  }
}

// ------------------------------------------------------------------- readers

TEST(PublishReaders, NoHostFileAtAll) {
  TempDir dir;
  expectFreshRun(dir, makeReport("Turno 0", {}));
  for (const char* name : hostFiles) EXPECT_EQ(fileSize(dir.at(name)), 0) << name;
}

// The host files as found: short, long, and with values that are no race.
TEST(PublishReaders, ReadTheHostFilesAsFound) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> setUp;
    std::string turnLine;
    std::vector<Standing> ranked;
  };
  const auto field = [](int race) {
    return "Field" + std::string(1, static_cast<char>('A' + race - 1)) + "-abcdefghijklm";
  };
  std::string races(330, '#');
  std::vector<Standing> everyField;
  for (int race = 1; race <= 11; ++race) {
    races += field(race);
    everyField.push_back({static_cast<int16_t>(race), raceLine(field(race), "   0.0")});
  }
  std::vector<Standing> cutFields(everyField.begin(), everyField.end() - 1);
  cutFields.push_back({11, raceLine("FieldK-abc" + std::string(10, '\0'), "   0.0")});

  const auto everyone = [](const std::string& dir) {
    Game game = namedGame(1);
    for (int16_t& active : game.active) active = 1;
    writeGame(dir, game);
  };
  std::vector<Standing> everyName;
  for (int16_t race = 1; race <= 11; ++race) {
    everyName.push_back(
        {race,
         raceLine(std::string("Race ") + (race < 10 ? "0" : "") + std::to_string(race), "   0.0")});
  }
  const std::vector<Standing> race1 = {everyName[0]};

  // Race 1 takes part with 30 from planet 1 and -7 from planet 500.
  const auto edgePlanets = [](const std::string& dir) {
    Game game = namedGame(17);
    game.active[0] = 1;
    placePlanet(game, 1, {1, 2500, 2000});
    placePlanet(game, 500, {1, 3000, 3000});
    writeGame(dir, game);
  };
  const std::vector<Standing> edgeScore = {{1, raceLine("Race 01", "   2.3")}};

  const Case cases[] = {
      {"race.nm of 550 bytes",
       [&](const std::string& dir) {
         everyone(dir);
         writeFileBytes(dir + "/race.nm", races);
       },
       "Turno 1", everyField},
      {"race.nm of 540 bytes",
       [&](const std::string& dir) {
         everyone(dir);
         writeFileBytes(dir + "/race.nm", races.substr(0, 540));
       },
       "Turno 1", cutFields},
      {"gen.hst of 46 bytes",
       [&](const std::string& dir) {
         everyone(dir);
         cutFile(dir + "/gen.hst", 46);
       },
       "Turno 1",
       {}},
      {"gen.hst of 47 bytes, the last one 5",
       [&](const std::string& dir) {
         everyone(dir);
         writeFileBytes(dir + "/gen.hst", std::string(46, '\x11') + "\x05");
       },
       "Turno 1", race1},
      {"gen.hst of 48 bytes",
       [&](const std::string& dir) {
         everyone(dir);
         cutFile(dir + "/gen.hst", 48);
       },
       "Turno 1", race1},
      {"a participation word of 256",
       [](const std::string& dir) {
         Game game = namedGame(1);
         game.active[2] = 256;
         writeGame(dir, game);
       },
       "Turno 1",
       {everyName[2]}},
      {"nextturn.hst of 19 bytes",
       [](const std::string& dir) {
         Game game = namedGame(1);
         game.active[0] = 1;
         writeGame(dir, game);
         writeFileBytes(dir + "/nextturn.hst", std::string(18, '\x33') + "\xC8");
       },
       "Turno 200", race1},
      {"pdata.hst of 25,502 bytes",
       [](const std::string& dir) {
         Game game = namedGame(17);
         game.active[0] = 1;
         placePlanet(game, 1, {1, 2500, 2000});
         placePlanet(game, 300, {1, 2000, 2000});
         placePlanet(game, 301, {1, 2500, 2000});
         placePlanet(game, 500, {1, 2500, 2000});
         writeGame(dir, game);
         cutFile(dir + "/pdata.hst", 25502);
       },
       "Turno 17",
       {{1, raceLine("Race 01", "   4.0")}}},
      {"xyplan.dat of 1,800 bytes",
       [](const std::string& dir) {
         Game game = namedGame(17);
         game.active[0] = 1;
         placePlanet(game, 1, {1, 2500, 2000});
         placePlanet(game, 300, {1, 2000, 2000});
         placePlanet(game, 400, {1, 2500, 2000});  // read at (0, 0)
         writeGame(dir, game);
         cutFile(dir + "/xyplan.dat", 1800);
       },
       "Turno 17",
       {{1, raceLine("Race 01", "  -2.3")}}},
      {"an unowned planet between owned ones",
       [](const std::string& dir) {
         Game game = namedGame(17);
         game.active[1] = 1;
         placePlanet(game, 1, {2, 2500, 2000});
         placePlanet(game, 2, {0, 25171, 25171});  // would stop the run if scored
         placePlanet(game, 3, {2, 2000, 2000});
         writeGame(dir, game);
       },
       "Turno 17",
       {{2, raceLine("Race 02", "   4.0")}}},
      {"files cut to exactly what is read",
       [&](const std::string& dir) {
         edgePlanets(dir);
         const size_t sizes[] = {550, 68, 20, 42502, 3000};
         for (size_t k = 0; k < 5; ++k) cutFile(dir + "/" + hostFiles[k], sizes[k]);
       },
       "Turno 17", edgeScore},
      {"long foreign tails after what is read",
       [&](const std::string& dir) {
         edgePlanets(dir);
         for (const char* name : hostFiles)
           appendToFile(dir + "/" + name, std::string(5000, '\x01'));
       },
       "Turno 17", edgeScore},
      {"owners that are no race",
       [](const std::string& dir) {
         Game game = namedGame(17);
         game.active[0] = 1;
         game.active[10] = 1;
         const int16_t owners[] = {12, -1, 256, 32767, -32768};
         for (size_t k = 0; k < std::size(owners); ++k)
           placePlanet(game, k + 1, {owners[k], 2500, 2000});
         placePlanet(game, 6, {1, 2000, 2000});
         writeGame(dir, game);
       },
       "Turno 17",
       {{1, raceLine("Race 01", "   1.0")}, {11, raceLine("Race 11", "   0.0")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.setUp(dir.path);
    expectFreshRun(dir, makeReport(c.turnLine, c.ranked));
  }
}

// The host files may only be read, and the run is an ordinary user's (root
// would write them whatever their mode): they are read normally and never
// opened for writing, or the run would fail at their open.
TEST(PublishReaders, ReadOnlyHostFilesAreReadAndLeftAsTheyWere) {
  TempDir dir;
  changeMode(dir.path, 0777);
  Game game = namedGame(17);
  game.active[0] = 1;
  placePlanet(game, 1, {1, 2500, 2000});
  writeGame(dir.path, game);
  std::vector<std::string> before;
  for (const char* name : hostFiles) {
    before.push_back(readFileBytes(dir.at(name)));
    changeMode(dir.at(name), 0444);
  }

  expectFreshRun(dir, makeReport("Turno 17", {{1, raceLine("Race 01", "   3.0")}}),
                 RunAs::ordinaryUser);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_TRUE(readFileBytes(dir.at(hostFiles[k])) == before[k]) << hostFiles[k];
  }
}

}  // namespace
}  // namespace talmira::test
