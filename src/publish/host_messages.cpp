// The append to the host's message files, whose layout message_format.h
// describes. New entries go right after the counted ones, over whatever lies
// there. A new text goes right after the last counted one, or after the end
// of mess.ext when the end of the index cuts the last counted entry; and
// never before the farthest byte that any counted entry claims, so that no
// counted text is written over, whatever the order of the entries. Texts and
// entries reach the disk first and the count last, so an append that stops
// anywhere announces nothing of itself. The index is locked from its open to
// its close, before the count is read and mess.ext opened, so that two runs
// at once append one after the other instead of over each other.
#include "publish/host_messages.h"

#include "base/run_failure.h"
#include "files/file_closing.h"
#include "files/record_files.h"
#include "hostdata/stored_integers.h"
#include "publish/message_format.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>

namespace talmira {

namespace {

constexpr int indexSlot = 1;
constexpr int textSlot = 2;

int32_t positionAfterEntries(int16_t entries) { return messageEntryPosition(entries + 1); }

// An index that ends inside the last counted entry has lost part of that
// entry's position or length, so the entry cannot say where its text ends.
bool lastEntryCutShort(int16_t messageCount) {
  if (messageCount < 1) return false;
  int64_t indexLength = fileLengthAt(indexSlot);
  return indexLength >= messageEntryPosition(messageCount) &&
         indexLength < positionAfterEntries(messageCount) - 1;
}

// Right after the last byte that mess.ext held at its open, so that no byte
// of a counted text is written over, wherever the cut entry pointed.
int32_t positionAfterTexts() {
  int64_t textLength = fileLengthAt(textSlot);
  if (textLength >= std::numeric_limits<int32_t>::max()) raiseFailure(failure::badRecordNumber);
  return static_cast<int32_t>(textLength + 1);
}

// The counted entries pass through this buffer a chunk at a time, so that an
// index of any count is read in few calls and little memory.
constexpr int32_t entriesPerChunk = 1024;

struct CountedEntries {
  int64_t farthestClaimed = 0;  // the last byte of mess.ext that they claim; 0: none
  // The last counted entry, with zeros for what the index lacks of it.
  uint8_t last[messageEntryLength] = {};
};

// Reads entries 1 to messageCount, which is 1 or more.
CountedEntries readCountedEntries(int16_t messageCount) {
  // Only the entries that the index holds in full claim texts: one that its
  // end cuts has lost what it claimed.
  const int64_t wholeEntries =
      (fileLengthAt(indexSlot) - messageEntryPosition(1) + 1) / messageEntryLength;
  const int64_t textLength = fileLengthAt(textSlot);
  CountedEntries counted;
  uint8_t chunk[entriesPerChunk * messageEntryLength];
  for (int32_t first = 1; first <= messageCount; first += entriesPerChunk) {
    const int32_t entries = std::min(entriesPerChunk, messageCount - first + 1);
    readFieldAt(indexSlot, messageEntryPosition(first), chunk,
                static_cast<uint16_t>(entries * messageEntryLength));
    const uint8_t* entry = chunk;
    for (int32_t k = first; k < first + entries && k <= wholeEntries;
         ++k, entry += messageEntryLength) {
      counted.farthestClaimed =
          std::max(counted.farthestClaimed,
                   lastClaimedByte(longAt(entry + entryTextPositionAt - 1),
                                   wordAt(entry + entryTextLengthAt - 1), textLength));
    }
    if (first + entries > messageCount) {
      std::memcpy(counted.last, chunk + std::ptrdiff_t{entries - 1} * messageEntryLength,
                  messageEntryLength);
    }
  }
  return counted;
}

// Where the next text starts: right after the text of the last counted entry,
// but never at or before a byte that a counted entry claims. When the last
// entry alone gives a position below 1, that position stands, and seekTo
// refuses it before anything is written.
int32_t nextTextPosition(int16_t messageCount) {
  // An index of a single byte has lost the high half of its count; a low
  // half of 0 leaves no counted entry to say where the texts end.
  if (messageCount == 0) return fileLengthAt(indexSlot) == 1 ? positionAfterTexts() : 1;
  if (messageCount < 0) raiseFailure(failure::badRecordNumber);
  const CountedEntries counted = readCountedEntries(messageCount);
  const uint8_t* last = counted.last;
  const int32_t afterLast =
      lastEntryCutShort(messageCount)
          ? positionAfterTexts()
          : static_cast<int32_t>(
                static_cast<uint32_t>(longAt(last + entryTextPositionAt - 1)) +
                static_cast<uint32_t>(int32_t{wordAt(last + entryTextLengthAt - 1)}));
  if (afterLast < 1 || counted.farthestClaimed < afterLast) return afterLast;
  if (counted.farthestClaimed >= std::numeric_limits<int32_t>::max()) {
    raiseFailure(failure::badRecordNumber);
  }
  return static_cast<int32_t>(counted.farthestClaimed + 1);
}

}  // namespace

int16_t encodeReportLines(ReportLines& report) {
  int16_t totalLength = 0;
  for (int k = 1; k <= report.lineCount; ++k) {
    ReportLine& line = report.lines[k];
    for (int p = 0; p < line.length; ++p) {
      if (line.bytes[p] > 255 - messageEncodingOffset) raiseFailure(failure::illegalFunctionCall);
      line.bytes[p] = static_cast<uint8_t>(line.bytes[p] + messageEncodingOffset);
    }
    totalLength = static_cast<int16_t>(totalLength + line.length);
  }
  return totalLength;
}

void appendHostMessages(const DataDirectory& directory, const Standings& standings,
                        const ReportLines& encoded, int16_t totalLength, const HostFiles& read) {
  openBinary(dataFilePath(directory, "messpnt.ext"), indexSlot, read.identities);
  lockExclusively(indexSlot);
  // Texts written into the index would be taken for its entries.
  FileIdentity notTexts[hostFileCount + 1];
  std::copy(std::begin(read.identities), std::end(read.identities), notTexts);
  notTexts[hostFileCount] = fileIdentityAt(indexSlot);
  openBinary(dataFilePath(directory, "mess.ext"), textSlot, notTexts);

  uint8_t countBytes[messageCountLength];
  readFieldAt(indexSlot, messageCountPosition, countBytes, sizeof countBytes);
  int16_t messageCount = wordAt(countBytes);
  int participants = 0;
  for (int i = 1; i <= raceCount; ++i) participants += standings.rows[i].active != 0 ? 1 : 0;
  // A count past 32767 would wrap negative and lose every message the host holds.
  if (messageCount + participants > messageCountLimit) {
    raiseFailure(failure::overflow);
  }

  int32_t nextPosition = nextTextPosition(messageCount);
  seekTo(textSlot, nextPosition);
  // New entries go where the count says they are, even when the last counted
  // entry was cut short by the end of the file: its missing bytes become zeros.
  seekTo(indexSlot, positionAfterEntries(messageCount));

  for (int i = 1; i <= raceCount; ++i) {
    const RaceEntry& row = standings.rows[i];
    if (row.active == 0) continue;
    for (int k = 1; k <= encoded.lineCount; ++k) writeText(textSlot, encoded.lines[k].text());
    uint8_t entry[messageEntryLength];
    putWord(entry + entryRecipientAt - 1, row.raceNumber);
    putLong(entry + entryTextPositionAt - 1, nextPosition);
    putWord(entry + entryTextLengthAt - 1, totalLength);
    writeField(indexSlot, entry, messageEntryLength);
    messageCount = static_cast<int16_t>(messageCount + 1);
    nextPosition = static_cast<int32_t>(static_cast<uint32_t>(nextPosition) +
                                        static_cast<uint32_t>(int32_t{totalLength}));
  }

  flushToDisk(textSlot);
  flushToDisk(indexSlot);
  putWord(countBytes, messageCount);
  writeFieldAt(indexSlot, messageCountPosition, countBytes, sizeof countBytes);
  flushToDisk(indexSlot);
  closeFiles(indexSlot, textSlot);
}

}  // namespace talmira
