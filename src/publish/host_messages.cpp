// The append to the host's message files, whose layout message_format.h
// describes. A new text goes right after the last counted one and new
// entries right after the counted ones, over whatever lies there; when the
// end of the index cuts the last counted entry, the new texts go after the
// end of mess.ext instead, so that no counted text is written over. Texts and
// entries reach the disk first and the count last, so an append that stops
// anywhere announces nothing of itself. The index is locked from its open to
// its close, before the count is read and mess.ext opened, so that two runs
// at once append one after the other instead of over each other.
#include "publish/host_messages.h"

#include "base/run_failure.h"
#include "hostdata/file_closing.h"
#include "hostdata/record_files.h"
#include "hostdata/stored_integers.h"
#include "publish/message_format.h"

#include <algorithm>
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

// Where the next text starts: right after the text of the last counted entry.
int32_t nextTextPosition(int16_t messageCount) {
  if (messageCount == 0) return 1;
  if (lastEntryCutShort(messageCount)) return positionAfterTexts();
  // The count less one wraps in 16 bits, as the count itself does.
  auto before = static_cast<int16_t>(static_cast<uint16_t>(messageCount - 1));
  uint8_t last[messageEntryLength];
  readFieldAt(indexSlot, positionAfterEntries(before), last, messageEntryLength);
  return static_cast<int32_t>(static_cast<uint32_t>(longAt(last + entryTextPositionAt - 1)) +
                              static_cast<uint32_t>(int32_t{wordAt(last + entryTextLengthAt - 1)}));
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
