/*
 * Runs the talmira-messages program on data directories built byte by byte and compares its
 * output, errors and exit status with expected text. The common path is that indexBytes and
 * encoded make the stored bytes, MessageDir puts them into a fresh scratch directory, and list()
 * runs the program on it. The expected listings state sizes, positions and leftovers that follow
 * from those bytes, so a change to a test's data has to be carried into its text. Later tests add
 * a pseudo-terminal, failing reads, a lock held by the test, a full pipe and an address-space
 * limit.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/fault_env.h"
#include "support/held_lock.h"
#include "support/program_run.h"
#include "support/pty_session.h"
#include "support/stored_bytes.h"
#include "support/temp_dir.h"

namespace talmira::test {
namespace {

using namespace std::string_view_literals;

// An entry takes 8 bytes in the index, after the 2 bytes of the count: recipient 2, position 4,
// length 2. Positions count from 1, so a text at position 42 with length 41 covers bytes 42 to 82.
struct IndexEntry {
  std::int16_t recipient;
  std::int32_t position;
  std::int16_t length;
};

// The count is passed apart from the entries, so that a test can make the two disagree: count 4
// with three entries gives an index of 2 + 3 * 8 = 26 bytes that lacks its fourth entry.
std::string indexBytes(std::int16_t count, const std::vector<IndexEntry>& entries) {
  std::string bytes = word(count);
  for (const IndexEntry& entry : entries) {
    bytes += indexEntry(entry.recipient, entry.position, entry.length);
  }
  return bytes;
}

// A report as the program sends it: lines end in a carriage return, and a race name may hold
// code page 437 letters and zero bytes.
constexpr std::string_view reportText = "<<< SCORES >>>\r\rTurn  7\r\rLum\x82 Choir\0\0  1\r"sv;

// reportText as the listing shows it. A carriage return ends a line, so two in a row give a line
// with the bar alone and no blank after it; byte 0x82 and the two zero bytes appear as escapes.
constexpr std::string_view reportListing =
    "  | <<< SCORES >>>\n"
    "  |\n"
    "  | Turn  7\n"
    "  |\n"
    "  | Lum\\x82 Choir\\x00\\x00  1\n";

RunResult runMessages(const std::vector<std::string>& args) {
  return runProgram({{TALMIRA_MESSAGES_BINARY, args}});
}

struct MessageDir {
  MessageDir() { makeDirectory(data); }

  RunResult list() const { return runMessages({data}); }

  // Both strings are stored bytes, so a text has to go through encoded first. The names are
  // relative to data and may lead into a subdirectory made beforehand, as HelpAndVersion uses
  // them.
  void write(const std::string& index, const std::string& text,
             std::string_view indexName = "messpnt.ext",
             std::string_view textName = "mess.ext") const {
    writeFileBytes(data + "/" + std::string(indexName), index);
    writeFileBytes(data + "/" + std::string(textName), text);
  }

  // Has to stay above data: members are initialised in the order of their declaration, and data's
  // initialiser calls scratch.at.
  TempDir scratch;
  std::string data = scratch.at("data");
};

// Two equal texts back to back, the first at bytes 1 to 41 and the second at 42 to 82. Together
// they cover mess.ext, so neither an overlap nor a note about left-over bytes arises.
void writeSoundPair(const MessageDir& dir, std::string_view indexName, std::string_view textName) {
  const std::string text = encoded(reportText);
  // Guards the 41s written out below and in the expected listings. ASSERT_EQ ends this helper
  // alone: the calling test goes on, without the files, and fails on its listing too.
  ASSERT_EQ(text.size(), 41u);
  dir.write(indexBytes(2, {{3, 1, 41}, {7, 42, 41}}), text + text, indexName, textName);
}

std::string soundListing(std::string_view indexName, std::string_view textName) {
  return "index " + std::string(indexName) + ": 18 bytes, count 2\n" + "texts " +
         std::string(textName) + ": 82 bytes\n\n" +
         "message 1: recipient 3, position 1, length 41\n" + std::string(reportListing) +
         "message 2: recipient 7, position 42, length 41\n" + std::string(reportListing) +
         "\nsound: 2 messages\n";
}

TEST(TalmiraMessages, ListsASoundIndexOfTwoMessages) {
  const MessageDir dir;
  writeSoundPair(dir, "messpnt.ext", "mess.ext");
  const RunResult result = dir.list();
  EXPECT_EQ(result.out, soundListing("messpnt.ext", "mess.ext"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitStatus, 0);
}

// The files are found as talmira finds them, and named as talmira names them.
TEST(TalmiraMessages, FindsFilesWhoseNamesDifferInCase) {
  const MessageDir dir;
  // The files on disk have upper and mixed case, while the listing is expected with the lower-case
  // names, so the output does not repeat the spelling found.
  writeSoundPair(dir, "MESSPNT.EXT", "Mess.Ext");
  const RunResult result = dir.list();
  EXPECT_EQ(result.out, soundListing("messpnt.ext", "mess.ext"));
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(TalmiraMessages, ShowsAnEmptyTextAndALastLineWithoutLineEnd) {
  const MessageDir dir;
  // Both texts start at byte 1, yet they do not overlap, since one of length 0 covers no byte. The
  // second ends without a carriage return, which the listing remarks on but still counts as sound.
  dir.write(indexBytes(2, {{1, 1, 0}, {2, 1, 2}}), encoded("Hi"));
  const RunResult result = dir.list();
  EXPECT_EQ(result.out,
            "index messpnt.ext: 18 bytes, count 2\n"
            "texts mess.ext: 2 bytes\n"
            "\n"
            "message 1: recipient 1, position 1, length 0\n"
            "  (empty text)\n"
            "message 2: recipient 2, position 1, length 2\n"
            "  | Hi\n"
            "  (no line end at the end of the text)\n"
            "\n"
            "sound: 2 messages\n");
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(TalmiraMessages, NotesWhatAnInterruptedAppendLeftWithoutCallingItDamage) {
  const MessageDir dir;
  // The index holds two entries but counts one. Behind the counted part lie 18 - 10 = 8 bytes of
  // index and 6 - 3 = 3 bytes of text, reported as notes while the exit status stays 0.
  dir.write(indexBytes(1, {{2, 1, 3}, {9, 4, 3}}), encoded("Hi\rHi\r"));
  const RunResult result = dir.list();
  EXPECT_EQ(result.out,
            "index messpnt.ext: 18 bytes, count 1\n"
            "texts mess.ext: 6 bytes\n"
            "\n"
            "message 1: recipient 2, position 1, length 3\n"
            "  | Hi\n"
            "\n"
            "note: 8 bytes of messpnt.ext after the last counted entry belong to no message\n"
            "note: 3 bytes of mess.ext after the last counted text belong to no message\n"
            "sound: 1 message\n");
  EXPECT_EQ(result.exitStatus, 0);
}

// Only the bytes after every counted text are left over, wherever the last entry points.
TEST(TalmiraMessages, NotesTheBytesAfterTheFarthestCountedText) {
  struct Case {
    const char* what;
    std::vector<IndexEntry> entries;
    std::string blocks;
  };
  // Three texts of 3 bytes fill mess.ext. In both cases the farthest counted text ends at byte 4 +
  // 3 - 1 = 6, which leaves 3 of the 9 bytes. Measured from the last entry, the first case would
  // leave 6 instead, as that text ends at byte 3.
  const Case cases[] = {
      {"entries out of order",
       {{2, 4, 3}, {1, 1, 3}},
       "message 1: recipient 2, position 4, length 3\n"
       "  | Ho\n"
       "message 2: recipient 1, position 1, length 3\n"
       "  | Hi\n"},
      {"an empty last text",
       {{1, 1, 3}, {2, 4, 3}, {3, 2, 0}},
       "message 1: recipient 1, position 1, length 3\n"
       "  | Hi\n"
       "message 2: recipient 2, position 4, length 3\n"
       "  | Ho\n"
       "message 3: recipient 3, position 2, length 0\n"
       "  (empty text)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MessageDir dir;
    const auto count = static_cast<std::int16_t>(c.entries.size());
    dir.write(indexBytes(count, c.entries), encoded("Hi\rHo\rHa\r"));
    const RunResult result = dir.list();
    EXPECT_EQ(result.out, "index messpnt.ext: " + std::to_string(2 + 8 * c.entries.size()) +
                              " bytes, count " + std::to_string(count) +
                              "\n"
                              "texts mess.ext: 9 bytes\n"
                              "\n" +
                              c.blocks +
                              "\n"
                              "note: 3 bytes of mess.ext after the last counted text belong to no "
                              "message\n"
                              "sound: " +
                              std::to_string(count) + " messages\n");
    EXPECT_EQ(result.exitStatus, 0);
  }
}

// An index of 0 bytes has count 0 and is sound, whereas one of 1 byte is damaged, as the
// CountCutShort case shows.
constexpr std::string_view emptyListing =
    "index messpnt.ext: 0 bytes, count 0\n"
    "texts mess.ext: 0 bytes\n"
    "\n"
    "sound: 0 messages\n";

TEST(TalmiraMessages, EmptyFilesHoldNoMessage) {
  const MessageDir dir;
  dir.write({}, {});
  const RunResult result = dir.list();
  EXPECT_EQ(result.out, emptyListing);
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(TalmiraMessages, ReportsMissingFilesOnStandardError) {
  const MessageDir dir;
  const RunResult result = dir.list();
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "talmira-messages: no messpnt.ext in " + dir.data + "\n" +
                            "talmira-messages: no mess.ext in " + dir.data + "\n");
  EXPECT_EQ(result.exitStatus, 1);
}

// An index that counts no message needs no texts: this is what a run that could create
// messpnt.ext but not mess.ext (a file system out of inodes) leaves. Counted messages without
// mess.ext are damage, and the count still shows.
TEST(TalmiraMessages, ListsAnIndexWithoutMessExt) {
  struct Case {
    const char* what;
    std::string index;
    std::string listing;
    int exitStatus;
  };
  // The first three cases count 0 and exit with 0, whatever the size of the index. With a count of
  // 2 no message is listed, and the verdict goes to standard output like other damage.
  const Case cases[] = {
      {"an empty index", "",
       "index messpnt.ext: 0 bytes, count 0\n"
       "texts mess.ext: not there\n"
       "\n"
       "sound: 0 messages\n",
       0},
      {"a count of 0", indexBytes(0, {}),
       "index messpnt.ext: 2 bytes, count 0\n"
       "texts mess.ext: not there\n"
       "\n"
       "sound: 0 messages\n",
       0},
      {"a count of 0 and an entry left by an interrupted append", indexBytes(0, {{3, 1, 41}}),
       "index messpnt.ext: 10 bytes, count 0\n"
       "texts mess.ext: not there\n"
       "\n"
       "note: 8 bytes of messpnt.ext after the last counted entry belong to no message\n"
       "sound: 0 messages\n",
       0},
      {"a count of 2", indexBytes(2, {{3, 1, 41}, {7, 42, 41}}),
       "index messpnt.ext: 18 bytes, count 2\n"
       "texts mess.ext: not there\n"
       "\n"
       "damaged: no mess.ext\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MessageDir dir;
    // MessageDir::write would create mess.ext too, so the index is written on its own.
    writeFileBytes(dir.data + "/messpnt.ext", c.index);
    const RunResult result = dir.list();
    EXPECT_EQ(result.out, c.listing);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitStatus, c.exitStatus);
  }
}

// Each complaint says what stands in the way, and shows the names with every byte outside
// printable ASCII as \xNN, so that none reaches the terminal as a control code.
TEST(TalmiraMessages, SaysWhyADirectoryCannotBeListed) {
  // Shown raw, this name would set the terminal's title and clear its screen.
  const std::string controls = "\x1b]0;owned\x07\x1b[2J";
  const std::string shownControls = "\\x1B]0;owned\\x07\\x1B[2J";
  struct Case {
    const char* what;
    std::string argument;  // under the scratch directory
    // A plain function pointer, which accepts a lambda only if it captures nothing. The lambdas
    // below therefore spell out the name with control bytes again instead of using controls, and
    // those copies have to match it.
    void (*arrange)(const std::string& scratch);
    std::string err;  // <scratch> stands for the scratch directory
  };
  // The last name has 14 + 250 = 264 bytes, more than the 255 that common Linux file systems take
  // for one name, so the system refuses it rather than reporting it absent.
  const Case cases[] = {
      {"a directory that is not there", "absent", [](const std::string&) {},
       "talmira-messages: <scratch>/absent does not exist\n"},
      {"a directory under one that is not there", "absent/game", [](const std::string&) {},
       "talmira-messages: <scratch>/absent/game does not exist\n"},
      {"a file", "file", [](const std::string& scratch) { writeFileBytes(scratch + "/file", ""); },
       "talmira-messages: <scratch>/file is not a directory\n"},
      {"a directory under a file", "file/game",
       [](const std::string& scratch) { writeFileBytes(scratch + "/file", ""); },
       "talmira-messages: <scratch>/file/game does not exist\n"},
      {"an index that is a symlink to itself", "game",
       [](const std::string& scratch) {
         makeDirectory(scratch + "/game");
         // The link's target is relative and so resolves to the link itself. The name exists but
         // cannot be opened, which has to be told apart from a missing index.
         std::filesystem::create_symlink("messpnt.ext", scratch + "/game/messpnt.ext");
         writeFileBytes(scratch + "/game/mess.ext", "");
       },
       "talmira-messages: cannot read <scratch>/game/messpnt.ext\n"},
      {"a name with terminal controls that is not there", controls, [](const std::string&) {},
       "talmira-messages: <scratch>/" + shownControls + " does not exist\n"},
      {"no index in a directory whose name holds terminal controls", controls,
       [](const std::string& scratch) {
         makeDirectory(scratch + "/\x1b]0;owned\x07\x1b[2J");
         writeFileBytes(scratch + "/\x1b]0;owned\x07\x1b[2J/mess.ext", "");
       },
       "talmira-messages: no messpnt.ext in <scratch>/" + shownControls + "\n"},
      {"an index that is a directory, in a directory whose name holds terminal controls", controls,
       [](const std::string& scratch) {
         makeDirectory(scratch + "/\x1b]0;owned\x07\x1b[2J");
         makeDirectory(scratch + "/\x1b]0;owned\x07\x1b[2J/messpnt.ext");
         writeFileBytes(scratch + "/\x1b]0;owned\x07\x1b[2J/mess.ext", "");
       },
       "talmira-messages: cannot read <scratch>/" + shownControls + "/messpnt.ext\n"},
      {"a name that the system refuses, holding terminal controls",
       controls + std::string(250, 'a'), [](const std::string&) {},
       "talmira-messages: <scratch>/" + shownControls + std::string(250, 'a') +
           ": Bad file name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir scratch;
    c.arrange(scratch.path);
    const RunResult result = runMessages({scratch.at(c.argument)});
    std::string err = c.err;
    // 9 is the length of the marker. Each expected text must hold it: without it find gives npos
    // and replace throws.
    err.replace(err.find("<scratch>"), 9, scratch.path);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.exitStatus, 1);
  }
}

TEST(TalmiraMessages, WrongUsageExitsWithTwo) {
  const MessageDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{dir.data, dir.data},
        std::vector<std::string>{"--message", "1"}}) {
    const RunResult result = runMessages(args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "usage: talmira-messages [--message K] DIR\n");
    EXPECT_EQ(result.exitStatus, 2);
  }
}

// Only a single argument spelled exactly so asks for the usage or the version; every other
// spelling is a directory, as is ./--help.
TEST(TalmiraMessages, HelpAndVersion) {
  const MessageDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exitStatus;
  };
  const std::string usage =
      "Usage: talmira-messages [--message K] DIR\n"
      "Lists the message index messpnt.ext of the game host's data directory DIR\n"
      "and decodes every counted message of mess.ext as the race will receive it,\n"
      "noting bytes that belong to no message and naming any damage. Reads only.\n"
      "  --message K   list message K alone (from 1, as the listing numbers them)\n"
      "Exit status: 0 when everything listed is sound (an index that counts\n"
      "no message needs no mess.ext), 1 when something is damaged, missing or\n"
      "cannot be read, 2 for wrong usage.\n"
      "A directory named --help is given as ./--help.\n";
  // Just the first two rows are answered as options. A blank before or after, another case or a
  // short form makes the argument a directory name, and a second argument beside --help is wrong
  // usage with status 2.
  const Case cases[] = {
      {{"--help"}, usage, "", 0},
      {{"--version"}, "talmira-messages " TALMIRA_VERSION "\n", "", 0},
      {{"--HELP"}, "", "talmira-messages: --HELP does not exist\n", 1},
      {{" --help"}, "", "talmira-messages:  --help does not exist\n", 1},
      {{"-h"}, "", "talmira-messages: -h does not exist\n", 1},
      {{"/?"}, "", "talmira-messages: /? does not exist\n", 1},
      {{"--version "}, "", "talmira-messages: --version  does not exist\n", 1},
      {{"--help", "x"}, "", "usage: talmira-messages [--message K] DIR\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " ..." : ""));
    // The third field is the directory that the program starts in, so the relative names above are
    // looked up in the empty data directory and cannot meet an entry that happens to exist
    // elsewhere.
    const RunResult result = runProgram({{TALMIRA_MESSAGES_BINARY, c.args, dir.data}});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
  }

  makeDirectory(dir.data + "/--help");
  dir.write({}, {}, "--help/messpnt.ext", "--help/mess.ext");
  const RunResult reached = runProgram({{TALMIRA_MESSAGES_BINARY, {"./--help"}, dir.data}});
  EXPECT_EQ(reached.out, emptyListing);
  EXPECT_EQ(reached.exitStatus, 0);
}

// Three messages, the second's text overlapping the third's, and a fourth that is counted but not
// in the index.
void writeFourCounted(const MessageDir& dir) {
  // The first text has 7 + 11 = 18 bytes, so the second covers bytes 19 to 29 and the third bytes
  // 23 to 29, the tail "race 5" with its line end. Three entries make an index of 26 bytes, while
  // the count of 4 leaves message 4 without one.
  const std::string first = encoded("Turn 7\rfor race 2\r");
  const std::string second = encoded("for race 5\r");
  dir.write(indexBytes(4, {{2, 1, static_cast<std::int16_t>(first.size())},
                           {5, static_cast<std::int32_t>(first.size()) + 1, 11},
                           {9, static_cast<std::int32_t>(first.size()) + 5, 7}}),
            first + second);
}

// Message K's block of the whole listing: its lines from "message K:" to the next message or the
// empty line after the last.
std::string blockOf(const std::string& listing, int number) {
  // The line feed in front keeps the search to the start of a line, and the colon keeps message 1
  // from matching message 10. The header comes before the messages, so that line feed is there.
  std::size_t begin = listing.find("\nmessage " + std::to_string(number) + ":");
  if (begin == std::string::npos) return {};
  ++begin;
  std::size_t end = listing.find('\n', begin) + 1;
  // Stops at an empty line or at the next message. Text lines and remarks begin with two blanks,
  // so a text that itself holds the word message cannot end the block early. Every line has to end
  // in a line feed for the search to move on.
  while (end < listing.size() && listing[end] != '\n' && listing.compare(end, 8, "message ") != 0) {
    end = listing.find('\n', end) + 1;
  }
  return listing.substr(begin, end - begin);
}

// --message K lists message K as the whole listing shows it, under the same header: its text, its
// damage (an overlap named with a message not listed) and an entry that is missing.
TEST(TalmiraMessages, ListsOneMessageAsTheWholeListingShowsIt) {
  const MessageDir dir;
  writeFourCounted(dir);
  const RunResult whole = dir.list();
  ASSERT_EQ(whole.exitStatus, 1);
  const std::string header = whole.out.substr(0, whole.out.find("\n\n") + 2);
  ASSERT_EQ(header, "index messpnt.ext: 26 bytes, count 4\ntexts mess.ext: 29 bytes\n\n");
  // Fixed as literal text, because the loop below compares two outputs of the same program and
  // would not notice a mistake common to both.
  const std::string secondBlock =
      "message 2: recipient 5, position 19, length 11\n"
      "  | for race 5\n"
      "  ! text overlaps the text of message 3\n";
  ASSERT_EQ(blockOf(whole.out, 2), secondBlock);
  for (int number = 1; number <= 4; ++number) {
    SCOPED_TRACE(number);
    // Message 1 alone is sound: 2 and 3 overlap each other, and 4 has no entry.
    const bool sound = number == 1;
    const RunResult one = runMessages({"--message", std::to_string(number), dir.data});
    // blockOf gives an empty string for a message it does not find, which would leave the
    // comparison below without a block to check.
    ASSERT_NE(blockOf(whole.out, number), "");
    EXPECT_EQ(one.out, header + blockOf(whole.out, number) + "\n" + (sound ? "sound" : "damaged") +
                           ": message " + std::to_string(number) + " of 4\n");
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(one.exitStatus, sound ? 0 : 1);
  }
  const RunResult last = runMessages({dir.data, "--message", "4"});
  EXPECT_EQ(last.out, header + "message 4: not in messpnt.ext\n  ! entry missing\n\n" +
                          "damaged: message 4 of 4\n");
}

// A number that is no message number is wrong usage; a message that the index does not count is
// an error that names the count, and a damaged count is shown as the whole listing shows it.
TEST(TalmiraMessages, RefusesAMessageThatIsNotCounted) {
  const MessageDir dir;
  writeFourCounted(dir);
  const std::string range = "talmira-messages: --message takes a message number from 1 to 32767, ";
  const std::string usage = "usage: talmira-messages [--message K] DIR\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int exitStatus;
  };
  // 32767 and 32768 are the two sides of the limit: the first is a valid number that this index
  // does not count, status 1, and the second is wrong usage, status 2. The count is a signed
  // 16-bit word, so 32767 is the largest it can be. A refused argument is echoed with its control
  // bytes escaped.
  const Case cases[] = {
      {{"--message", "5", dir.data},
       "talmira-messages: no message 5 in " + dir.data + ", whose messpnt.ext counts 4\n",
       1},
      {{"--message", "32767", dir.data},
       "talmira-messages: no message 32767 in " + dir.data + ", whose messpnt.ext counts 4\n",
       1},
      {{dir.data, "--message"}, "talmira-messages: --message needs a message number\n" + usage, 2},
      {{"--message", "0", dir.data}, range + "not 0\n" + usage, 2},
      {{"--message", "-1", dir.data}, range + "not -1\n" + usage, 2},
      {{"--message", "32768", dir.data}, range + "not 32768\n" + usage, 2},
      {{"--message", "2x", dir.data}, range + "not 2x\n" + usage, 2},
      {{"--message", " 2", dir.data}, range + "not  2\n" + usage, 2},
      {{"--message", "", dir.data}, range + "not \n" + usage, 2},
      {{"--message", "\x1b[2J", dir.data}, range + "not \\x1B[2J\n" + usage, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const RunResult result = runMessages(c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
  }

  // Replaces the four counted messages. A negative count is damage of the index itself, so the
  // header and the verdict go to standard output, where a number above the count gave an error and
  // no output.
  dir.write(indexBytes(-1, {{1, 1, 3}}), encoded("Hi\r"));
  const RunResult damaged = runMessages({"--message", "1", dir.data});
  EXPECT_EQ(damaged.out,
            "index messpnt.ext: 10 bytes, count -1\ntexts mess.ext: 3 bytes\n\n"
            "damaged: negative count\n");
  EXPECT_EQ(damaged.exitStatus, 1);
}

// On a terminal whose locale is UTF-8 a text shows as the races will see it: every byte outside
// printable ASCII but the line end as its code page 437 glyph, 0 as a blank. Elsewhere, and on a
// pipe, such bytes show as \xNN; either way no control byte reaches the terminal.
TEST(TalmiraMessages, ShowsGlyphsOnlyOnAUtf8Terminal) {
  const MessageDir dir;
  // The sv suffix keeps the zero byte, at which a plain literal would end when made into a string.
  // The text has 17 bytes, the last being the line end; the 0x0A among them is not one and has to
  // show as a glyph or an escape.
  const std::string plain("A\x00\x01\x07\x09\x0A\x0B\x0C\x1B[2J\x7F\x82\xE0\xF0\r"sv);
  dir.write(indexBytes(1, {{4, 1, static_cast<std::int16_t>(plain.size())}}), encoded(plain));
  const auto listing = [](const std::string& line) {
    return "index messpnt.ext: 10 bytes, count 1\n"
           "texts mess.ext: 17 bytes\n"
           "\n"
           "message 1: recipient 4, position 1, length 17\n"
           "  | " +
           line +
           "\n"
           "\n"
           "sound: 1 message\n";
  };
  // The expected glyphs as UTF-8 bytes, in the order of plain. The blank after A stands for the
  // zero byte, and [2J stays readable because the escape byte before it has become an arrow.
  const std::string glyphs =
      "A \xE2\x98\xBA\xE2\x80\xA2\xE2\x97\x8B\xE2\x97\x99\xE2\x99\x82\xE2\x99\x80"
      "\xE2\x86\x90[2J\xE2\x8C\x82\xC3\xA9\xCE\xB1\xE2\x89\xA1";
  const std::string escapes = "A\\x00\\x01\\x07\\x09\\x0A\\x0B\\x0C\\x1B[2J\\x7F\\x82\\xE0\\xF0";
  struct Case {
    const char* locale;
    std::string shown;
  };
  const Case cases[] = {{"C.UTF-8", glyphs}, {"C", escapes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // LC_ALL overrides LANG and the other LC_ variables, so the locale of whoever runs the tests
    // has no say.
    PtySession session(
        {TALMIRA_MESSAGES_BINARY, {dir.data}, "", {{"LC_ALL", c.locale}, {"LANG", c.locale}}},
        PtyLayout::outputOnly);
    ASSERT_TRUE(waitForExit(session));
    EXPECT_EQ(session.end.exitStatus, 0);
    EXPECT_EQ(session.terminal, listing(c.shown));
    // A second look at the raw bytes, apart from the expected text. The cast to unsigned matters:
    // with a signed char the bytes of a glyph, 0x80 and above, would be negative and count as
    // control bytes.
    for (const char byte : session.terminal) {
      const auto code = static_cast<unsigned char>(byte);
      EXPECT_TRUE(code == '\n' || (code >= 32 && code != 127)) << "raw byte " << int{code};
    }
  }
  // The same UTF-8 locale without a terminal gives escapes, so the locale alone does not bring out
  // glyphs.
  const RunResult piped = runProgram(
      {{TALMIRA_MESSAGES_BINARY, {dir.data}, "", {{"LC_ALL", "C.UTF-8"}, {"LANG", "C.UTF-8"}}}});
  EXPECT_EQ(piped.out, listing(escapes));
  EXPECT_EQ(piped.exitStatus, 0);
}

// A read that fails ends the listing where it stands, with the file named on standard error.
TEST(TalmiraMessages, AReadThatFailsPartWayStopsTheListingThere) {
  struct Case {
    std::string_view file;
    int read;  // of that file, from 1
    std::string out;
  };
  // If the first read of the index fails, nothing has been printed. When the second read of
  // mess.ext fails, the heading of message 2 is already out, so the listing ends there with
  // neither its text nor a verdict.
  const Case cases[] = {
      {"messpnt.ext", 1, ""},
      {"mess.ext", 2,
       "index messpnt.ext: 18 bytes, count 2\n"
       "texts mess.ext: 82 bytes\n"
       "\n"
       "message 1: recipient 3, position 1, length 41\n" +
           std::string(reportListing) + "message 2: recipient 7, position 42, length 41\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " read " + std::to_string(c.read));
    const MessageDir dir;
    writeSoundPair(dir, "messpnt.ext", "mess.ext");
    const std::string path = dir.data + "/" + std::string(c.file);
    const std::string log = dir.scratch.at("calls.log");
    // A clean run under the interposer tells which of the tool's reads is the one to fail.
    const RunResult clean = runProgram({{TALMIRA_MESSAGES_BINARY,
                                         {dir.data},
                                         "",
                                         faultEnvironment(TALMIRA_FAULTS_LIBRARY, dir.data, log)}});
    ASSERT_EQ(clean.exitStatus, 0) << clean.err;
    int ordinal = 0;
    int reads = 0;
    // The fault is set by a call's ordinal in the log, while a case names a read by its place
    // among the reads of one file. The order of the terms matters: reads goes up for a pread of
    // that path alone. An ordinal left at 0 means that no such read was found.
    for (const FaultLogEntry& call : readFaultLog(log)) {
      if (call.kind == "pread" && call.path == path && ++reads == c.read) ordinal = call.ordinal;
    }
    ASSERT_NE(ordinal, 0) << "the tool reads " << c.file << " only " << reads << " times";

    // The same command on the same unchanged directory is expected to make its calls in the same
    // order, which is what lets the ordinal from the clean run pick the read here.
    const RunResult result = runProgram({{TALMIRA_MESSAGES_BINARY,
                                          {dir.data},
                                          "",
                                          faultEnvironment(TALMIRA_FAULTS_LIBRARY, dir.data, "",
                                                           FaultSpec{"pread", ordinal, "EIO"})}});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "talmira-messages: cannot read " + path + "\n");
    EXPECT_EQ(result.exitStatus, 1);
  }
}

// The test's own hold of the index: the lock that talmira takes while it appends, an
// exclusive open-file-description lock of the whole file. Gives the descriptor, or -1 when the
// lock is refused.
// A listing started while an append holds the index waits for it, and then counts the whole
// append: the texts that it wrote to mess.ext before the count too.
TEST(TalmiraMessages, WaitsForAnAppendThatHoldsTheIndex) {
  const MessageDir dir;
  writeSoundPair(dir, "messpnt.ext", "mess.ext");
  const std::string index = dir.data + "/messpnt.ext";
  const int held = holdWholeFileLock(index);
  ASSERT_GE(held, 0);
  WaitingRun run = startWaitingRun({TALMIRA_MESSAGES_BINARY, {dir.data}});
  // Gives the program time to reach the lock. On a slow machine the check after it still holds,
  // since a program that has not got that far has not ended either.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(childHasEnded(run.child));
  // The third message, as an append writes it: the text, the entry, then the count.
  const std::string text = encoded(reportText);
  // The lock is advisory, so these plain writes go through while the test holds it. The listing
  // must show 3 * 41 = 123 bytes of texts; a size taken before the wait would be 82. The new text
  // starts at position 83.
  writeFileBytes(dir.data + "/mess.ext", text + text + text);
  writeFileBytes(index, indexBytes(3, {{3, 1, 41}, {7, 42, 41}, {5, 83, 41}}));
  ::close(held);
  const WaitingEnd finished = finishWaitingRun(run);
  const std::string& out = finished.output;
  EXPECT_EQ(finished.end.exitStatus, 0) << out;
  EXPECT_TRUE(out.starts_with("index messpnt.ext: 26 bytes, count 3\ntexts mess.ext: 123 bytes\n"))
      << out;
  EXPECT_TRUE(out.ends_with("\nsound: 3 messages\n")) << out;
}

// The lock is given up once the count and the entries are read: a listing that waits for its
// reader, as one piped into a pager does, holds up no append.
TEST(TalmiraMessages, HoldsNoLockWhileItWritesTheListing) {
  const MessageDir dir;
  const std::string text = encoded(reportText);
  // A message takes at least 114 bytes of listing, 46 for its heading and 68 for its text, so 2000
  // of them make more than 228,000 bytes, well above the 65,536 that a Linux pipe holds by
  // default.
  constexpr int messages = 2000;
  std::vector<IndexEntry> entries;
  // The texts lie end to end. The last position is 1 + 41 * 1999 = 81960, which fits the 4 bytes
  // of a position but would not fit 2.
  for (int k = 0; k < messages; ++k) entries.push_back({1, 1 + 41 * k, 41});
  std::string texts;
  for (int k = 0; k < messages; ++k) texts += text;
  dir.write(indexBytes(messages, entries), texts);
  Stream input = openInputStream("");
  Pipe output = makeOutputPipe();
  const ChildId child =
      startChild({TALMIRA_MESSAGES_BINARY, {dir.data}}, {input, output.writeEnd, output.writeEnd});
  closeDescriptor(input);
  // With the test's own copy of the write end left open, the pipe would not report its end after
  // the child is gone.
  closeDescriptor(output.writeEnd);
  // The listing is far longer than a pipe holds: once the pipe is nearly full, the tool waits
  // to write.
  int waiting = 0;
  // Nothing is read yet, so the number of waiting bytes can only grow; the loop gives up after
  // 1000 waits of 10 ms, about 10 seconds.
  for (int tries = 0; tries < 1000 && waiting < 60000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(::ioctl(output.readEnd, FIONREAD, &waiting), 0);
  }
  ASSERT_GE(waiting, 60000);
  EXPECT_FALSE(childHasEnded(child));
  const int held = holdWholeFileLock(dir.data + "/messpnt.ext");
  EXPECT_GE(held, 0) << "the listing still holds the lock";
  if (held >= 0) ::close(held);
  std::string out;
  // The pipe has to be emptied, or the child would stay blocked in its write and not end. While
  // the child runs, the body does the reading; once it has ended, the condition goes on reading
  // until readAvailable reports nothing more.
  while (!childHasEnded(child) || readAvailable(output.readEnd, out)) {
    readAvailable(output.readEnd, out);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const ChildEnd end = reapChild(child);
  closeDescriptor(output.readEnd);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_TRUE(out.ends_with("\nsound: 2000 messages\n"));
}

// Sparse files of 200 GiB list like small ones, in little memory: the tool runs under an
// address-space limit of 1 GiB, which a copy of either file would exceed two hundred times.
TEST(TalmiraMessages, ListsHugeSparseFilesInBoundedMemory) {
  struct Case {
    const char* what;
    std::string index;
    std::int64_t indexSize;
    std::string text;
    std::int64_t textSize;
    std::int64_t farOffset;  // where "Ho\r" is written into mess.ext, 0-based
    std::string listing;
  };
  constexpr std::int64_t huge = std::int64_t{200} << 30;
  const std::string hi = encoded("Hi\r");
  // Offsets count from 0 and positions from 1: offset 2000000000 is position 2000000001. That text
  // ends at byte 2000000003, which leaves 214748364800 - 2000000003 = 212748364797 bytes. In the
  // second case the index leaves 214748364800 - 18 = 214748364782.
  const Case cases[] = {
      {"mess.ext of 200 GiB, a text at byte 2,000,000,001",
       indexBytes(2, {{3, 1, 3}, {7, 2000000001, 3}}), 18, hi, huge, 2000000000,
       "index messpnt.ext: 18 bytes, count 2\n"
       "texts mess.ext: 214748364800 bytes\n"
       "\n"
       "message 1: recipient 3, position 1, length 3\n"
       "  | Hi\n"
       "message 2: recipient 7, position 2000000001, length 3\n"
       "  | Ho\n"
       "\n"
       "note: 212748364797 bytes of mess.ext after the last counted text belong to no message\n"
       "sound: 2 messages\n"},
      {"messpnt.ext of 200 GiB", indexBytes(2, {{3, 1, 3}, {7, 4, 3}}), huge, hi, 6, 3,
       "index messpnt.ext: 214748364800 bytes, count 2\n"
       "texts mess.ext: 6 bytes\n"
       "\n"
       "message 1: recipient 3, position 1, length 3\n"
       "  | Hi\n"
       "message 2: recipient 7, position 4, length 3\n"
       "  | Ho\n"
       "\n"
       "note: 214748364782 bytes of messpnt.ext after the last counted entry belong to no message\n"
       "sound: 2 messages\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MessageDir dir;
    dir.write(c.index, c.text);
    const std::string indexPath = dir.data + "/messpnt.ext";
    const std::string textPath = dir.data + "/mess.ext";
    std::error_code error;
    // Lengthening a file this way adds zero bytes that take no disk space where the file system
    // supports sparse files. The second resize runs just when the first worked, so error keeps the
    // first failure.
    std::filesystem::resize_file(indexPath, static_cast<std::uintmax_t>(c.indexSize), error);
    if (!error)
      std::filesystem::resize_file(textPath, static_cast<std::uintmax_t>(c.textSize), error);
    if (error) GTEST_SKIP() << "no sparse file of 200 GiB here: " << error.message();
    {
      // Opened for reading and writing, since writing alone would cut the file to nothing. The
      // block closes the stream, and so writes out its buffer, before the program runs.
      std::fstream text(textPath, std::ios::in | std::ios::out | std::ios::binary);
      text.seekp(c.farOffset);
      text << encoded("Ho\r");
      ASSERT_TRUE(text.good());
    }
    // AddressSanitizer maps terabytes of shadow memory, more than any address-space limit leaves.
    const std::string limit = sanitizedBuild ? "" : "ulimit -v 1048576 && ";
    // ulimit -v counts in KiB, so 1048576 is 1 GiB. The shell receives the two paths as $0 and $1,
    // which spares quoting them inside the command, and exec puts the program in the shell's
    // place, so signal and exit status are the program's own.
    const RunResult result = runProgram(
        {{"/bin/sh", {"-c", limit + "exec \"$0\" \"$1\"", TALMIRA_MESSAGES_BINARY, dir.data}}});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.out, c.listing);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitStatus, 0);
  }
}

struct DamageCase {
  // Becomes the last part of the test's name as well, so GoogleTest needs it to be unique and made
  // of letters and digits, without blanks.
  const char* name;
  std::string index;
  std::string text;
  std::string listing;
};

// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const DamageCase& damageCase, std::ostream* out) { *out << damageCase.name; }

class TalmiraMessagesDamage : public testing::TestWithParam<DamageCase> {};

// Damage is a finding, not a failure to read: it goes to standard output with status 1, and
// standard error stays empty.
TEST_P(TalmiraMessagesDamage, IsShownPerEntryAndInTheSummary) {
  const MessageDir dir;
  dir.write(GetParam().index, GetParam().text);
  const RunResult result = dir.list();
  EXPECT_EQ(result.out, GetParam().listing);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitStatus, 1);
}

const std::string hiText = encoded("Hi\r");

// EntriesCutShortAndMissing keeps 2 + 8 + 3 = 13 bytes, so the second entry has 3 of its 8. A text
// ends at position + length - 1, hence 2 + 3 - 1 = 4 and 9 + 2 - 1 = 10 in TextPastTheEnd, which
// still shows the part of the first text that exists. Stored bytes are the text's plus 13: in
// StoredByteBelowThirteen 5 and 12 give -8 and -1, shown as \xF8 and \xFF, and 26 gives the
// carriage return.
INSTANTIATE_TEST_SUITE_P(
    Cases, TalmiraMessagesDamage,
    testing::Values(DamageCase{"CountCutShort", "\x02", hiText,
                               "index messpnt.ext: 1 byte, count cut short\n"
                               "texts mess.ext: 3 bytes\n"
                               "\n"
                               "damaged: count cut short\n"},
                    DamageCase{"NegativeCount", indexBytes(-1, {{1, 1, 3}}), hiText,
                               "index messpnt.ext: 10 bytes, count -1\n"
                               "texts mess.ext: 3 bytes\n"
                               "\n"
                               "damaged: negative count\n"},
                    DamageCase{"EntriesCutShortAndMissing",
                               indexBytes(4, {{2, 1, 3}, {5, 0, 0}}).substr(0, 13), hiText,
                               "index messpnt.ext: 13 bytes, count 4\n"
                               "texts mess.ext: 3 bytes\n"
                               "\n"
                               "message 1: recipient 2, position 1, length 3\n"
                               "  | Hi\n"
                               "message 2: cut short, 3 of 8 bytes in messpnt.ext\n"
                               "  ! entry cut short\n"
                               "messages 3 to 4: not in messpnt.ext\n"
                               "  ! entries missing\n"
                               "\n"
                               "damaged: 3 of 4 messages\n"
                               "  entry cut short: 1 message\n"
                               "  entry missing: 2 messages\n"},
                    DamageCase{"LastEntryMissing", indexBytes(2, {{2, 1, 3}}), hiText,
                               "index messpnt.ext: 10 bytes, count 2\n"
                               "texts mess.ext: 3 bytes\n"
                               "\n"
                               "message 1: recipient 2, position 1, length 3\n"
                               "  | Hi\n"
                               "message 2: not in messpnt.ext\n"
                               "  ! entry missing\n"
                               "\n"
                               "damaged: 1 of 2 messages\n"
                               "  entry missing: 1 message\n"},
                    DamageCase{"PositionBelowOne",
                               indexBytes(3, {{1, 1, 3}, {2, 0, 3}, {3, -40000, 3}}), hiText,
                               "index messpnt.ext: 26 bytes, count 3\n"
                               "texts mess.ext: 3 bytes\n"
                               "\n"
                               "message 1: recipient 1, position 1, length 3\n"
                               "  | Hi\n"
                               "message 2: recipient 2, position 0, length 3\n"
                               "  ! position below 1\n"
                               "message 3: recipient 3, position -40000, length 3\n"
                               "  ! position below 1\n"
                               "\n"
                               "damaged: 2 of 3 messages\n"
                               "  position below 1: 2 messages\n"},
                    DamageCase{"NegativeLength", indexBytes(1, {{4, 1, -3}}), hiText,
                               "index messpnt.ext: 10 bytes, count 1\n"
                               "texts mess.ext: 3 bytes\n"
                               "\n"
                               "message 1: recipient 4, position 1, length -3\n"
                               "  ! negative length\n"
                               "\n"
                               "note: 3 bytes of mess.ext after the last counted text belong to "
                               "no message\n"
                               "damaged: 1 of 1 message\n"
                               "  negative length: 1 message\n"},
                    DamageCase{"TextPastTheEnd", indexBytes(2, {{5, 2, 3}, {6, 9, 2}}), hiText,
                               "index messpnt.ext: 18 bytes, count 2\n"
                               "texts mess.ext: 3 bytes\n"
                               "\n"
                               "message 1: recipient 5, position 2, length 3\n"
                               "  | i\n"
                               "  ! text runs past the end of mess.ext (it would end at byte 4)\n"
                               "message 2: recipient 6, position 9, length 2\n"
                               "  ! text runs past the end of mess.ext (it would end at byte 10)\n"
                               "\n"
                               "damaged: 2 of 2 messages\n"
                               "  text past the end of the file: 2 messages\n"},
                    DamageCase{"StoredByteBelowThirteen",
                               indexBytes(1, {{6, 1, 5}}),
                               {'H' + 13, 5, 12, 'i' + 13, 26},
                               "index messpnt.ext: 10 bytes, count 1\n"
                               "texts mess.ext: 5 bytes\n"
                               "\n"
                               "message 1: recipient 6, position 1, length 5\n"
                               "  | H\\xF8\\xFFi\n"
                               "  ! 2 stored bytes below 13, the first at byte 2 of mess.ext\n"
                               "\n"
                               "damaged: 1 of 1 message\n"
                               "  stored byte below 13: 1 message\n"},
                    // Messages 1 and 2 share byte 2 and 3, messages 2 and 4 byte 4; the empty
                    // text of message 3 and message 5, which follows 4, share nothing.
                    DamageCase{
                        "OverlappingTexts",
                        indexBytes(5, {{1, 1, 3}, {2, 2, 3}, {3, 2, 0}, {4, 4, 3}, {5, 7, 3}}),
                        encoded("Hi\rHo\rHa\r"),
                        "index messpnt.ext: 42 bytes, count 5\n"
                        "texts mess.ext: 9 bytes\n"
                        "\n"
                        "message 1: recipient 1, position 1, length 3\n"
                        "  | Hi\n"
                        "  ! text overlaps the text of message 2\n"
                        "message 2: recipient 2, position 2, length 3\n"
                        "  | i\n"
                        "  | H\n"
                        "  (no line end at the end of the text)\n"
                        "  ! text overlaps the text of message 1\n"
                        "message 3: recipient 3, position 2, length 0\n"
                        "  (empty text)\n"
                        "message 4: recipient 4, position 4, length 3\n"
                        "  | Ho\n"
                        "  ! text overlaps the text of message 2\n"
                        "message 5: recipient 5, position 7, length 3\n"
                        "  | Ha\n"
                        "\n"
                        "damaged: 3 of 5 messages\n"
                        "  overlapping text: 3 messages\n"}),
    [](const testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace talmira::test
