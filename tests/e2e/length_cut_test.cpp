// The message files of the fault matrix's host cut at every length from 0 to
// their full length, as a copy cut short or a failing disk may leave them,
// and the whole job run on each. The host's two turns leave 22 entries in
// messpnt.ext, 2 + 8 * 22 = 178 bytes, and in mess.ext their 22 texts, all
// of one length L, back to back from byte 1. What each kind of cut must give
// is written out below by hand from that layout: a refusal with its report
// and neither file changed, or where in mess.ext the first new text goes.
// Every run is also held to the message files' promise, computed from their
// bytes alone. The run scores the turn after the one the old messages
// report, so its texts differ from theirs wherever they land.
#include "base/ascii_case.h"
#include "host_with_messages.h"
#include "publish_expectations.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace talmira::test {
namespace {

constexpr int races = HostWithMessages::races;
constexpr int16_t oldCount = 2 * races;
constexpr size_t entryLength = 8;

// What a run prints before it appends: the title block and the echo of its report.
std::string consoleBeforeTheAppend(const std::string& directory, const std::string& storedText) {
  Report report;
  std::string line;
  for (char byte : storedText) {
    line += static_cast<char>(static_cast<unsigned char>(byte) - 13);
    if (line.back() == '\r') report.lines.push_back(std::exchange(line, ""));
  }
  return titleBlock(upperCased(directory + "\\")) + consoleEcho(report);
}

struct CutHost {
  CutHost() {
    host.restore();
    std::string turn = host.files[2];
    turn.replace(18, 2, word(78));
    writeFileBytes(host.dir.at("nextturn.hst"), turn);
    const std::string oldTurn = encoded("Turno 77\r");
    newText = host.messageText;
    size_t at = newText.find(oldTurn);
    if (at == std::string::npos) throw std::runtime_error("no turn line in the old messages");
    newText.replace(at, oldTurn.size(), encoded("Turno 78\r"));
    newMessages = {host.newMessages.recipients, newText};
    console = consoleBeforeTheAppend(host.dir.path, newText);
  }

  HostWithMessages host;
  std::string newText;      // the encoded report of turn 78 that each new message carries
  NewMessages newMessages;  // those of each run: the old turns' recipients, with that text
  std::string console;      // what each run prints up to its append
};

const CutHost& cutHost() {
  static const CutHost cut;
  return cut;
}

// The layout that the kinds of cut below are worked out from.
void expectTheTwoTurnsLayout() {
  const CutHost& cut = cutHost();
  const auto length = static_cast<int32_t>(cut.newText.size());
  ASSERT_EQ(cut.host.oldIndex().size(), 2 + entryLength * oldCount);
  ASSERT_EQ(cut.host.oldCount(), oldCount);
  ASSERT_EQ(cut.host.oldTexts().size(), oldCount * cut.newText.size());
  for (int16_t k = 0; k < oldCount; ++k) {
    ASSERT_EQ(cut.host.oldIndex().substr(2 + entryLength * static_cast<size_t>(k), entryLength),
              indexEntry(k % races + 1, 1 + k * length, length))
        << "entry " << k + 1;
  }
}

// The cut lengths from `shortest` to `longest`, and what a run on them must give.
struct CutKind {
  const char* what;
  size_t shortest;
  size_t longest;
  bool refused;      // "Bad record number", neither file changed
  int16_t counted;   // else the count that the cut index holds
  size_t firstText;  // and the position in mess.ext, from 1, of the first new text
};

// mess.ext whole; L the length of one text. Entry k of the index takes its
// bytes 2 + 8 (k - 1) to 2 + 8 k, the texts end at 22 L.
std::vector<CutKind> indexCuts(size_t L) {
  return {
      {"empty: nothing is counted, and the new texts go over the old from byte 1", 0, 0, false, 0,
       1},
      {"inside the count: its low byte counts 22 messages, none of them in the index", 1, 1, true,
       0, 0},
      {"the count alone: the last counted entry lies wholly past the end", 2, 2, true, 0, 0},
      {"inside an entry from 1 to 21 or between two: the last lies wholly past the end", 3,
       2 + 8 * 21 - 1, true, 0, 0},
      {"right after entry 21: the last lies wholly past the end", 2 + 8 * 21, 2 + 8 * 21, true, 0,
       0},
      {"inside the last entry, which is not used: the new texts go after the end of mess.ext",
       2 + 8 * 21 + 1, 2 + 8 * 22 - 1, false, 22, 22 * L + 1},
      {"whole: the new texts go right after the last counted one", 2 + 8 * 22, 2 + 8 * 22, false,
       22, 22 * L + 1},
  };
}

// The index whole. The new texts go right after the last counted one,
// whatever mess.ext has lost of the old: what it lacks before them becomes
// zeros.
std::vector<CutKind> textCuts(size_t L) {
  return {
      {"empty", 0, 0, false, 22, 22 * L + 1},
      {"inside a text from 1 to 21 or between two", 1, 21 * L - 1, false, 22, 22 * L + 1},
      {"right before the last counted text", 21 * L, 21 * L, false, 22, 22 * L + 1},
      {"inside the last counted text", 21 * L + 1, 22 * L - 1, false, 22, 22 * L + 1},
      {"whole", 22 * L, 22 * L, false, 22, 22 * L + 1},
  };
}

// `bytes` with `patch` written at `offset`; a gap before it reads as zeros.
std::string writtenAt(std::string bytes, size_t offset, const std::string& patch) {
  if (bytes.size() < offset + patch.size()) bytes.resize(offset + patch.size(), '\0');
  bytes.replace(offset, patch.size(), patch);
  return bytes;
}

// "" when the bytes are the same; else where they first differ.
std::string difference(const std::string& actual, const std::string& expected) {
  if (actual == expected) return "";
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return std::to_string(actual.size()) + " bytes where " + std::to_string(expected.size()) +
         " were expected, first difference at offset " + std::to_string(at);
}

// Runs the job on these message files and checks what it leaves in them.
void expectCutOutcome(const CutKind& kind, const std::string& index, const std::string& texts,
                      const std::string& what) {
  const CutHost& cut = cutHost();
  const TempDir& dir = cut.host.dir;
  writeFileBytes(dir.at("messpnt.ext"), index);
  writeFileBytes(dir.at("mess.ext"), texts);
  RunResult run = runTalmira({dir.path});
  std::string indexAfter = readFileBytes(dir.at("messpnt.ext"));
  std::string textsAfter = readFileBytes(dir.at("mess.ext"));

  CountedMessages counted;
  EXPECT_EQ(
      brokenMessagePromise(countedMessages(index, texts), cut.newMessages, indexAfter, textsAfter,
                           kind.refused ? Append::mayFail : Append::mustHappen, counted),
      "")
      << what;

  if (kind.refused) {
    EXPECT_EQ(run.out, cut.console + failureReport("Bad record number", "0007:0002")) << what;
    EXPECT_EQ(run.exitStatus, 1) << what;
    EXPECT_EQ(difference(indexAfter, index), "") << what << ": messpnt.ext";
    EXPECT_EQ(difference(textsAfter, texts), "") << what << ": mess.ext";
    return;
  }
  EXPECT_EQ(run.out, cut.console) << what;
  EXPECT_EQ(run.exitStatus, 0) << what;

  std::string entries;
  std::string newTexts;
  const auto textLength = static_cast<int32_t>(cut.newText.size());
  for (int k = 0; k < races; ++k) {
    entries += indexEntry(k + 1, static_cast<int32_t>(kind.firstText) + k * textLength, textLength);
    newTexts += cut.newText;
  }
  std::string expectedIndex =
      writtenAt(index, 2 + entryLength * static_cast<size_t>(kind.counted), entries);
  expectedIndex = writtenAt(expectedIndex, 0, word(kind.counted + races));
  EXPECT_EQ(difference(indexAfter, expectedIndex), "") << what << ": messpnt.ext";
  std::string expectedTexts = writtenAt(texts, kind.firstText - 1, newTexts);
  EXPECT_EQ(difference(textsAfter, expectedTexts), "") << what << ": mess.ext";
}

enum class CutFile { index, texts };

// Runs the lengths that `taken` keeps, of the kinds that take every length
// of the file from 0 to its whole length, each once; gives how many it ran.
size_t expectCuts(CutFile file, const std::function<bool(size_t)>& taken) {
  expectTheTwoTurnsLayout();
  if (::testing::Test::HasFatalFailure()) return 0;
  const HostWithMessages& host = cutHost().host;
  const size_t L = cutHost().newText.size();
  const bool ofIndex = file == CutFile::index;
  const std::string& whole = ofIndex ? host.oldIndex() : host.oldTexts();
  const std::vector<CutKind> kinds = ofIndex ? indexCuts(L) : textCuts(L);
  size_t next = 0;
  for (const CutKind& kind : kinds) {
    EXPECT_EQ(kind.shortest, next) << kind.what;
    EXPECT_LE(kind.shortest, kind.longest) << kind.what;
    next = kind.longest + 1;
  }
  EXPECT_EQ(next, whole.size() + 1);
  if (::testing::Test::HasFailure()) return 0;

  size_t checked = 0;
  for (const CutKind& kind : kinds) {
    for (size_t length = kind.shortest; length <= kind.longest; ++length) {
      if (!taken(length)) continue;
      const std::string cutBytes = whole.substr(0, length);
      expectCutOutcome(kind, ofIndex ? cutBytes : host.oldIndex(),
                       ofIndex ? host.oldTexts() : cutBytes,
                       std::string(ofIndex ? "messpnt.ext" : "mess.ext") + " cut to " +
                           std::to_string(length) + ", " + kind.what);
      ++checked;
      if (::testing::Test::HasFailure()) return checked;
    }
  }
  return checked;
}

// Where the index ends inside its last counted entry, entry 22.
bool insideLastEntry(size_t length) { return length > 2 + 8 * 21 && length < 2 + 8 * 22; }

TEST(IndexLengthCuts, AtEveryLength) {
  EXPECT_EQ(expectCuts(CutFile::index, [](size_t length) { return !insideLastEntry(length); }),
            size_t{2 + 8 * 22 + 1 - 7});
}

// The lengths at which the index ends inside its last counted entry: that
// entry's position and length are partly lost, so they are not used.
TEST(IndexLengthCuts, CutInsideLastEntry) {
  EXPECT_EQ(expectCuts(CutFile::index, insideLastEntry), 7u);
}

// mess.ext has the most lengths; its cuts are shared out among shards that
// ctest runs side by side. Under the sanitizers, whose runs cost several
// times as long, each shard takes every eighth of its lengths.
constexpr size_t textShards = 4;
constexpr size_t sanitizedShare = 8;

class TextLengthCuts : public ::testing::TestWithParam<size_t> {};

TEST_P(TextLengthCuts, AtEveryLength) {
  const size_t step = textShards * (sanitizedBuild ? sanitizedShare : 1);
  const size_t shard = GetParam();
  const size_t checked =
      expectCuts(CutFile::texts, [=](size_t length) { return length % step == shard; });
  EXPECT_EQ(checked, (cutHost().host.oldTexts().size() - shard) / step + 1);
  if (sanitizedBuild) {
    std::cout << "sanitizer build: " << checked << " lengths of mess.ext, one in " << step << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, TextLengthCuts, ::testing::Range(size_t{0}, textShards));

}  // namespace
}  // namespace talmira::test
