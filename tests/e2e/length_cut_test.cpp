// The message files of the fault matrix's host cut at every length from 0 to
// their full length, as a copy cut short or a failing disk may leave them,
// and the whole job run on each. What each cut must give is worked out here
// from the cut files alone, by the append rule: the new texts go right after
// the last counted text (from byte 1 when nothing is counted), but never at
// or before a byte of mess.ext that a whole counted entry points into; the
// new entries go right after the counted ones, and the count is raised by
// the eleven participants; a last counted entry that the end of the index
// cuts short is not used, and the texts then start right after the end of
// mess.ext, as they do for an index of a single zero byte; a last entry that
// lies wholly past the end gives "Bad record number" with neither file
// changed. The run scores the turn after the one the old messages report, so
// its texts differ from theirs wherever they land.
#include "host_with_messages.h"
#include "publish_expectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>

namespace talmira::test {
namespace {

constexpr int races = HostWithMessages::races;
constexpr size_t entryLength = 8;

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
  }

  HostWithMessages host;
  std::string newText;  // the encoded report of turn 78 that each new message carries
};

const CutHost& cutHost() {
  static const CutHost cut;
  return cut;
}

// `length` bytes at `offset`; those past the end of the file read as zeros.
std::string fieldAt(const std::string& bytes, size_t offset, size_t length) {
  std::string field = offset < bytes.size() ? bytes.substr(offset, length) : "";
  field.resize(length, '\0');
  return field;
}

// `bytes` with `patch` written at `offset`; a gap before it reads as zeros.
std::string writtenAt(std::string bytes, size_t offset, const std::string& patch) {
  if (bytes.size() < offset + patch.size()) bytes.resize(offset + patch.size(), '\0');
  bytes.replace(offset, patch.size(), patch);
  return bytes;
}

int16_t countOf(const std::string& index) { return wordAt(fieldAt(index, 0, 2), 1); }

size_t lastEntryOffset(int16_t count) { return 2 + entryLength * static_cast<size_t>(count - 1); }

// The index ends inside its last counted entry: part of the entry is kept.
bool cutsInsideLastEntry(const std::string& index) {
  int16_t count = countOf(index);
  return count > 0 && index.size() > lastEntryOffset(count) &&
         index.size() < lastEntryOffset(count) + entryLength;
}

struct Outcome {
  bool refused = false;   // "Bad record number", neither file changed
  int16_t counted = 0;    // the count that the cut index holds
  int32_t firstText = 1;  // the position in mess.ext of the first new text
};

// The last byte of mess.ext that a whole counted entry points into, 0 for none.
int64_t lastTextByteInUse(const std::string& index, int16_t counted, const std::string& texts) {
  int64_t farthest = 0;
  const auto textSize = static_cast<int64_t>(texts.size());
  for (int16_t k = 1; k <= counted; ++k) {
    const size_t entry = lastEntryOffset(k);
    if (entry + entryLength > index.size()) break;
    const int64_t first = longAt(index, entry + 3);
    const int64_t length = wordAt(index, entry + 7);
    if (first < 1 || length < 1 || first > textSize) continue;
    farthest = std::max(farthest, std::min(first + length - 1, textSize));
  }
  return farthest;
}

Outcome appendRule(const std::string& index, const std::string& texts) {
  Outcome outcome;
  outcome.counted = countOf(index);
  const auto afterTexts = static_cast<int32_t>(texts.size()) + 1;
  if (outcome.counted == 0) {
    if (index.size() == 1) outcome.firstText = afterTexts;
    return outcome;
  }
  if (cutsInsideLastEntry(index)) {
    outcome.firstText = afterTexts;
    return outcome;
  }
  std::string last = fieldAt(index, lastEntryOffset(outcome.counted), entryLength);
  outcome.firstText = longAt(last, 3) + wordAt(last, 7);
  outcome.refused = outcome.firstText < 1;
  if (!outcome.refused) {
    outcome.firstText = static_cast<int32_t>(
        std::max<int64_t>(outcome.firstText, lastTextByteInUse(index, outcome.counted, texts) + 1));
  }
  return outcome;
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
void expectAppendRule(const std::string& index, const std::string& texts, const std::string& what) {
  const CutHost& cut = cutHost();
  const TempDir& dir = cut.host.dir;
  writeFileBytes(dir.at("messpnt.ext"), index);
  writeFileBytes(dir.at("mess.ext"), texts);
  RunResult run = runTalmira({dir.path});
  std::string indexAfter = readFileBytes(dir.at("messpnt.ext"));
  std::string textsAfter = readFileBytes(dir.at("mess.ext"));
  Outcome rule = appendRule(index, texts);
  ASSERT_GE(rule.counted, 0) << what;

  if (rule.refused) {
    EXPECT_EQ(lastReport(run), "Bad record number in module TALMIRA  at address 0007:0002") << what;
    EXPECT_EQ(run.exitStatus, 1) << what;
    EXPECT_EQ(difference(indexAfter, index), "") << what << ": messpnt.ext";
    EXPECT_EQ(difference(textsAfter, texts), "") << what << ": mess.ext";
    return;
  }
  EXPECT_EQ(run.exitStatus, 0) << what << "\n" << run.out;

  // Whatever the rule, no counted entry that was whole, nor what was left of
  // its text, has changed.
  for (int16_t k = 0; k < rule.counted; ++k) {
    size_t entry = 2 + entryLength * static_cast<size_t>(k);
    if (entry + entryLength > index.size()) break;
    EXPECT_EQ(fieldAt(indexAfter, entry, entryLength), index.substr(entry, entryLength))
        << what << ": entry " << k + 1;
    auto position = static_cast<size_t>(longAt(index, entry + 3) - 1);
    auto length = static_cast<size_t>(wordAt(index, entry + 7));
    if (position >= texts.size()) continue;
    length = std::min(length, texts.size() - position);
    EXPECT_EQ(difference(fieldAt(textsAfter, position, length), texts.substr(position, length)), "")
        << what << ": text of entry " << k + 1;
  }

  std::string entries;
  std::string newTexts;
  const auto textLength = static_cast<int32_t>(cut.newText.size());
  for (int k = 0; k < races; ++k) {
    entries += indexEntry(k + 1, rule.firstText + k * textLength, textLength);
    newTexts += cut.newText;
  }
  std::string expectedIndex =
      writtenAt(index, 2 + entryLength * static_cast<size_t>(rule.counted), entries);
  expectedIndex = writtenAt(expectedIndex, 0, word(rule.counted + races));
  EXPECT_EQ(difference(indexAfter, expectedIndex), "") << what << ": messpnt.ext";
  std::string expectedTexts = writtenAt(texts, static_cast<size_t>(rule.firstText - 1), newTexts);
  EXPECT_EQ(difference(textsAfter, expectedTexts), "") << what << ": mess.ext";
}

void expectIndexCuts(bool insideLastEntry) {
  const HostWithMessages& host = cutHost().host;
  int checked = 0;
  for (size_t length = 0; length <= host.oldIndex().size(); ++length) {
    std::string index = host.oldIndex().substr(0, length);
    if (cutsInsideLastEntry(index) != insideLastEntry) continue;
    expectAppendRule(index, host.oldTexts(), "messpnt.ext cut to " + std::to_string(length));
    ++checked;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(checked, 0);
}

TEST(IndexCuts, AtEveryLength) { expectIndexCuts(false); }

// The lengths at which the index ends inside its last counted entry: that
// entry's position and length are partly lost, so they are not used.
TEST(IndexCuts, CutInsideLastEntry) { expectIndexCuts(true); }

// mess.ext has the most lengths; its cuts are shared out among shards that
// ctest runs side by side. Under the sanitizers, whose runs cost several
// times as long, each shard takes every eighth of its lengths.
constexpr size_t textShards = 4;
constexpr size_t sanitizedShare = 8;

class TextCuts : public ::testing::TestWithParam<size_t> {};

TEST_P(TextCuts, AtEveryLength) {
  const HostWithMessages& host = cutHost().host;
  const size_t step = textShards * (sanitizedBuild ? sanitizedShare : 1);
  size_t checked = 0;
  for (size_t length = GetParam(); length <= host.oldTexts().size(); length += step) {
    expectAppendRule(host.oldIndex(), host.oldTexts().substr(0, length),
                     "mess.ext cut to " + std::to_string(length));
    ++checked;
    if (::testing::Test::HasFailure()) return;
  }
  if (sanitizedBuild) {
    std::cout << "sanitizer build: " << checked << " lengths of mess.ext, one in " << step << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, TextCuts, ::testing::Range(size_t{0}, textShards));

}  // namespace
}  // namespace talmira::test
