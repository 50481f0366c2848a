// The listing of the message files that talmira-messages prints on standard output:
//
//   index messpnt.ext: 18 bytes, count 2
//   texts mess.ext: 112 bytes
//
//   message 1: recipient 3, position 1, length 56
//     | <<< PUNTEGGIO >>>
//     |
//     | Turno 7
//     |
//     | Lum\x82 Choir              5.0
//   message 2: recipient 7, position 57, length 56
//     | ...
//
//   sound: 2 messages
//
// - Two header lines, then an empty line. Without mess.ext the second is
//   "texts mess.ext: not there": an index that counts no message needs no texts (a run that could
//   create messpnt.ext but not mess.ext, on a file system out of inodes, leaves just that).
// - One block per counted entry: "message K: recipient R, position P, length L", then its text
//   decoded (stored byte - 13, modulo 256), one "  | " line per line of text; the carriage return
//   that ends a line is the line end, an empty line shows as "  |". Printable ASCII (32 to 126) is
//   shown as is. Every other byte shows, on a terminal whose locale is UTF-8, as its glyph of code
//   page 437 (0 as a blank), as the races will see it; otherwise, and on a pipe or a file, as
//   "\xNN" (upper-case hex). Either way the terminal gets no raw control bytes. "  (empty text)"
//   stands for length 0, and "  (no line end at the end of the text)" follows a last line that
//   has no carriage return.
// - Damage found in an entry follows its block on lines that start with "  ! ":
//     "  ! position below 1", "  ! negative length" (the text is then not shown),
//     "  ! text runs past the end of mess.ext (it would end at byte N)" (the bytes that are there
//     are shown), "  ! N stored bytes below 13, the first at byte B of mess.ext",
//     "  ! text overlaps the text of message J" (each message whose text shares a byte of
//     mess.ext with another's names one of them; texts count as their entries claim them, and an
//     empty text shares nothing).
//   An entry that the end of the index cuts is "message K: cut short, N of 8 bytes in messpnt.ext"
//   with "  ! entry cut short"; counted entries that are not there at all take one line,
//   "message K: not in messpnt.ext" or "messages K to M: not in messpnt.ext", with
//   "  ! entry missing" or "  ! entries missing".
// - An empty line after the last block (none when the count is 0), then optional notes about bytes
//   that belong to no message, "note: N bytes of messpnt.ext after the last counted entry belong to
//   no message" and "note: N bytes of mess.ext after the last counted text belong to no message",
//   left by an append that stopped before it wrote the count. Notes are not damage.
// - The closing summary: "sound: N messages", or "damaged: D of N messages" followed by one line
//   per kind found, "  <kind>: N messages", kinds in the order entry cut short, entry missing,
//   position below 1, negative length, text past the end of the file, stored byte below 13,
//   overlapping text.
//   A damaged count ends the listing after the header: "damaged: negative count" or, for an index
//   of a single byte (header "count cut short"), "damaged: count cut short"; so do counted
//   messages without mess.ext, "damaged: no mess.ext". An empty index reads as count 0, as the
//   host reads it.
// - The listing of one message K alone has the same header, then message K's block as the whole
//   listing shows it (an overlap named with the message it overlaps, listed or not), an empty
//   line and "sound: message K of N" or "damaged: message K of N"; no notes. A damaged count
//   ends it as it ends the whole listing, and a sound count below K lists nothing.

#include "messages/message_listing.h"

#include "common/visible_bytes.h"

#include "console/terminal_glyphs.h"
#include "hostdata/stored_integers.h"
#include "publish/message_format.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

namespace talmira::tools {

namespace {

// The layout of message_format.h, as 0-based offsets into the bytes read.
constexpr auto countOffset = static_cast<std::size_t>(messageCountPosition - 1);
constexpr auto countSize = static_cast<std::size_t>(messageCountLength);
constexpr auto entrySize = static_cast<std::size_t>(messageEntryLength);
constexpr auto recipientOffset = static_cast<std::size_t>(entryRecipientAt - 1);
constexpr auto textPositionOffset = static_cast<std::size_t>(entryTextPositionAt - 1);
constexpr auto textLengthOffset = static_cast<std::size_t>(entryTextLengthAt - 1);
constexpr unsigned char encodingOffset = messageEncodingOffset;
constexpr unsigned char carriageReturn = 13;

// The 0-based offset in the index of entry `number` (from 1), or of the first byte after the
// entries when number is the count plus one.
std::size_t entryOffset(std::int64_t number) {
  return static_cast<std::size_t>(messageEntryPosition(static_cast<std::int32_t>(number)) - 1);
}

enum Damage {
  damageEntryCutShort,
  damageEntryMissing,
  damagePositionBelowOne,
  damageNegativeLength,
  damageTextPastEnd,
  damageStoredByteBelowOffset,
  damageOverlappingText,
  damageKindCount
};

constexpr std::array<std::string_view, damageKindCount> damageLabels = {
    "entry cut short",
    "entry missing",
    "position below 1",
    "negative length",
    "text past the end of the file",
    "stored byte below 13",
    "overlapping text"};

struct MessageIndexEntry {
  std::int16_t recipient;
  std::int32_t position;
  std::int16_t length;
};

// Messages found damaged, by kind and in all; a message can show several kinds.
struct DamageTally {
  std::array<std::int64_t, damageKindCount> messagesOfKind{};
  std::int64_t damagedMessages = 0;
};

MessageIndexEntry readEntry(const std::vector<unsigned char>& index, std::size_t offset) {
  const unsigned char* entry = index.data() + offset;
  return {wordAt(entry + recipientOffset), longAt(entry + textPositionOffset),
          wordAt(entry + textLengthOffset)};
}

// An index shorter than the count reads as count 0, as the host reads an empty one.
std::int16_t countOf(const MessageFiles& files) {
  return files.index.size() < countSize ? std::int16_t{0}
                                        : wordAt(files.index.data() + countOffset);
}

std::string amount(std::int64_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

void appendVisible(std::string& line, unsigned char plain, ByteForm form) {
  if (form == ByteForm::glyph && (plain < 32 || plain > 126)) {
    line += plain == 0 ? " " : utf8Glyph(plain);
    return;
  }
  appendVisibleByte(line, plain);
}

void printTextLine(const std::string& line, std::ostream& out) {
  out << "  |" << (line.empty() ? "" : " ") << line << "\n";
}

// Decodes stored bytes line by line; the carriage return that ends a line becomes a line end.
void printText(const unsigned char* begin, const unsigned char* end, ByteForm form,
               std::ostream& out) {
  std::string line;
  bool lineOpen = false;
  for (const unsigned char* stored = begin; stored != end; ++stored) {
    const auto plain = static_cast<unsigned char>(*stored - encodingOffset);
    if (plain == carriageReturn) {
      printTextLine(line, out);
      line.clear();
      lineOpen = false;
    } else {
      appendVisible(line, plain, form);
      lineOpen = true;
    }
  }
  if (lineOpen) {
    printTextLine(line, out);
    out << "  (no line end at the end of the text)\n";
  }
}

// One counted entry's text: bytes first to last of mess.ext (1-based, both included).
struct TextSpan {
  std::int64_t first;
  std::int64_t last;
  std::int64_t number;
};

// For message K (from 1), partner[K] is a message whose text shares a byte with K's, or 0 when
// there is none. Texts are taken as the entries claim them, bytes past the end of mess.ext
// included; an empty text and an entry that names no text share nothing. In the order of their
// first bytes, a text that starts within the reach of the texts before it overlaps the one of
// them that reaches farthest; any other text overlaps a later one only if it reaches the next.
std::vector<std::int64_t> overlapPartners(const MessageFiles& files, std::int16_t count) {
  std::vector<TextSpan> spans;
  for (std::int64_t number = 1; number <= count; ++number) {
    const std::size_t offset = entryOffset(number);
    if (files.index.size() < offset + entrySize) {
      break;
    }
    const MessageIndexEntry entry = readEntry(files.index, offset);
    if (entry.position >= 1 && entry.length > 0) {
      spans.push_back({entry.position, std::int64_t{entry.position} + entry.length - 1, number});
    }
  }
  std::sort(spans.begin(), spans.end(), [](const TextSpan& a, const TextSpan& b) {
    return a.first != b.first ? a.first < b.first : a.number < b.number;
  });
  std::vector<std::int64_t> partner(static_cast<std::size_t>(count) + 1, 0);
  std::size_t farthest = 0;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const TextSpan& span = spans[k];
    auto& found = partner[static_cast<std::size_t>(span.number)];
    if (k > 0 && span.first <= spans[farthest].last) {
      found = spans[farthest].number;
    } else if (k + 1 < spans.size() && spans[k + 1].first <= span.last) {
      found = spans[k + 1].number;
    }
    if (k == 0 || span.last > spans[farthest].last) {
      farthest = k;
    }
  }
  return partner;
}

// What listing an entry needs besides the entry: the texts, a buffer for one text, the message
// that the entry's text overlaps (0: none) and how its bytes are shown.
struct TextSource {
  FileReader& text;
  std::vector<unsigned char>& buffer;
  std::int64_t partner;
  ByteForm form;
};

void printEntryLine(std::int64_t number, const MessageIndexEntry& entry, std::ostream& out) {
  out << "message " << number << ": recipient " << entry.recipient << ", position "
      << entry.position << ", length " << entry.length << "\n";
}

// The damage of an entry that claims no text at all, as a bit set; such an entry's text is not
// shown.
unsigned printClaimDamage(const MessageIndexEntry& entry, std::ostream& out) {
  unsigned damage = 0;
  if (entry.position < 1) {
    out << "  ! position below 1\n";
    damage |= 1u << damagePositionBelowOne;
  }
  if (entry.length < 0) {
    out << "  ! negative length\n";
    damage |= 1u << damageNegativeLength;
  }
  return damage;
}

// The last byte of mess.ext (from 1) that an entry with a text claims, whether it is there or not.
std::int64_t lastTextByte(const MessageIndexEntry& entry) {
  return std::int64_t{entry.position} + entry.length - 1;
}

// Reads into source.buffer the bytes of the entry's text that mess.ext has; false when they cannot
// be read.
bool readText(const MessageFiles& files, const MessageIndexEntry& entry, const TextSource& source) {
  const std::int64_t first = entry.position;
  const std::int64_t present =
      std::max<std::int64_t>(0, std::min(lastTextByte(entry), files.textSize) - first + 1);
  source.buffer.resize(static_cast<std::size_t>(present));
  return readAt(source.text, first - 1, source.buffer.data(), source.buffer.size());
}

// The damage found in a text that was read into source.buffer, as a bit set.
unsigned printTextDamage(const MessageFiles& files, const MessageIndexEntry& entry,
                         const TextSource& source, std::ostream& out) {
  unsigned damage = 0;
  if (lastTextByte(entry) > files.textSize) {
    out << "  ! text runs past the end of " << files.textName << " (it would end at byte "
        << lastTextByte(entry) << ")\n";
    damage |= 1u << damageTextPastEnd;
  }
  const unsigned char* begin = source.buffer.data();
  const unsigned char* end = begin + source.buffer.size();
  const auto isBelowOffset = [](unsigned char b) { return b < encodingOffset; };
  const std::int64_t belowOffset = std::count_if(begin, end, isBelowOffset);
  if (belowOffset > 0) {
    out << "  ! " << amount(belowOffset, "stored byte") << " below 13, the first at byte "
        << entry.position + (std::find_if(begin, end, isBelowOffset) - begin) << " of "
        << files.textName << "\n";
    damage |= 1u << damageStoredByteBelowOffset;
  }
  if (source.partner != 0) {
    out << "  ! text overlaps the text of message " << source.partner << "\n";
    damage |= 1u << damageOverlappingText;
  }
  return damage;
}

// Lists one whole entry and its text, and sets damage to the kinds of damage found, as a bit set;
// false when the text cannot be read, and the listing stops after the entry's first line.
bool listEntry(const MessageFiles& files, std::int64_t number, const MessageIndexEntry& entry,
               const TextSource& source, unsigned& damage, std::ostream& out) {
  printEntryLine(number, entry, out);
  damage = printClaimDamage(entry, out);
  if (damage != 0) {
    return true;
  }
  if (entry.length == 0) {
    out << "  (empty text)\n";
    return true;
  }
  if (!readText(files, entry, source)) {
    return false;
  }
  printText(source.buffer.data(), source.buffer.data() + source.buffer.size(), source.form, out);
  damage = printTextDamage(files, entry, source, out);
  return true;
}

void addDamage(DamageTally& tally, unsigned damage, std::int64_t messages) {
  if (damage == 0) {
    return;
  }
  for (std::size_t kind = 0; kind < damageKindCount; ++kind) {
    if ((damage & (1u << kind)) != 0) {
      tally.messagesOfKind[kind] += messages;
    }
  }
  tally.damagedMessages += messages;
}

// Bytes that follow the last counted entry, and those of mess.ext after the farthest byte that a
// counted entry claims, are left over from an append that stopped before it wrote the count; the
// host ignores them, so they are only noted. When the end of the index cuts a counted entry, what
// that entry claimed is lost, and nothing is said of mess.ext.
void printLeftovers(const MessageFiles& files, std::int16_t count, std::ostream& out) {
  const auto indexUsed = static_cast<std::int64_t>(entryOffset(count + 1));
  if (files.indexSize > indexUsed) {
    out << "note: " << amount(files.indexSize - indexUsed, "byte") << " of " << files.indexName
        << " after the last counted entry belong to no message\n";
  }
  if (count > 0 && files.indexSize < indexUsed) {
    return;
  }
  std::int64_t textUsed = 0;
  for (std::int64_t number = 1; number <= count; ++number) {
    const MessageIndexEntry entry = readEntry(files.index, entryOffset(number));
    textUsed = std::max(textUsed, lastClaimedByte(entry.position, entry.length, files.textSize));
  }
  if (files.textSize > textUsed) {
    out << "note: " << amount(files.textSize - textUsed, "byte") << " of " << files.textName
        << (count > 0 ? " after the last counted text" : "") << " belong to no message\n";
  }
}

void printSummary(std::int16_t count, const DamageTally& tally, std::ostream& out) {
  if (tally.damagedMessages == 0) {
    out << "sound: " << amount(count, "message") << "\n";
    return;
  }
  out << "damaged: " << tally.damagedMessages << " of " << amount(count, "message") << "\n";
  for (std::size_t kind = 0; kind < damageKindCount; ++kind) {
    if (tally.messagesOfKind[kind] > 0) {
      out << "  " << damageLabels[kind] << ": " << amount(tally.messagesOfKind[kind], "message")
          << "\n";
    }
  }
}

void printHeading(const MessageFiles& files, std::ostream& out) {
  out << "index " << files.indexName << ": " << amount(files.indexSize, "byte");
  if (files.indexSize == 1) {
    out << ", count cut short\n";
  } else {
    out << ", count " << countOf(files) << "\n";
  }
  out << "texts " << files.textName << ": "
      << (files.textMissing ? std::string("not there") : amount(files.textSize, "byte")) << "\n\n";
}

// Why the count leaves nothing to list, or empty when the counted entries can be listed. An empty
// index is what the host leaves when it created the file and wrote nothing: count 0.
std::string countDamage(const MessageFiles& files) {
  if (files.indexSize == 1) {
    return "count cut short";
  }
  if (countOf(files) < 0) {
    return "negative count";
  }
  // Counted texts that are nowhere: the host would deliver messages it cannot read.
  if (files.textMissing && countOf(files) > 0) {
    return "no " + files.textName;
  }
  return {};
}

// The counted entries from number on, which the index does not hold at all, as one block.
void printMissingEntries(const MessageFiles& files, std::int64_t number, std::int64_t last,
                         std::ostream& out) {
  if (number == last) {
    out << "message " << number << ": not in " << files.indexName << "\n  ! entry missing\n";
  } else {
    out << "messages " << number << " to " << last << ": not in " << files.indexName
        << "\n  ! entries missing\n";
  }
}

void printCutEntry(const MessageFiles& files, std::int64_t number, std::size_t present,
                   std::ostream& out) {
  out << "message " << number << ": cut short, " << present << " of " << entrySize << " bytes in "
      << files.indexName << "\n  ! entry cut short\n";
}

// Where the listing goes: out, handed to emit after each message.
struct ListingOutput {
  std::ostringstream& out;
  void (*emit)(std::ostringstream& out);
};

// Lists the counted entries from first to last in their order and tallies their damage; false
// when a text cannot be read, and the listing stops after that message's first line. A text's
// overlaps are found among all the counted texts, listed or not.
bool listEntries(const MessageFiles& files, std::int64_t first, std::int64_t last, FileReader& text,
                 ByteForm form, const ListingOutput& output, DamageTally& tally) {
  const std::vector<std::int64_t> partner = overlapPartners(files, countOf(files));
  std::vector<unsigned char> buffer;
  for (std::int64_t number = first; number <= last; ++number) {
    const std::size_t offset = entryOffset(number);
    const std::size_t present = files.index.size() > offset ? files.index.size() - offset : 0;
    if (present == 0) {
      printMissingEntries(files, number, last, output.out);
      addDamage(tally, 1u << damageEntryMissing, last - number + 1);
      return true;
    }
    if (present < entrySize) {
      printCutEntry(files, number, present, output.out);
      addDamage(tally, 1u << damageEntryCutShort, 1);
      continue;
    }
    unsigned damage = 0;
    const TextSource source{text, buffer, partner[static_cast<std::size_t>(number)], form};
    const bool listed =
        listEntry(files, number, readEntry(files.index, offset), source, damage, output.out);
    // Written out message by message, so that the listing of a large index takes little memory.
    output.emit(output.out);
    if (!listed) {
      return false;
    }
    addDamage(tally, damage, 1);
  }
  return true;
}

}  // namespace

bool readAt(FileReader& reader, std::int64_t offset, unsigned char* bytes, std::size_t count) {
  if (count == 0) {
    return true;
  }
  const OsTransfer transfer =
      readFileAt(reader.file, bytes, static_cast<std::uint32_t>(count), offset);
  return transfer.fault == OsFault::none && transfer.done == count;
}

std::size_t countedIndexSize(const MessageFiles& files) {
  const auto counted =
      static_cast<std::int64_t>(entryOffset(std::max<std::int16_t>(countOf(files), 0) + 1));
  return static_cast<std::size_t>(std::min(files.indexSize, counted));
}

std::int16_t messageCountOf(const MessageFiles& files) { return countOf(files); }

Listing listMessages(const MessageFiles& files, std::int64_t only, FileReader& text, ByteForm form,
                     std::ostringstream& out, void (*emit)(std::ostringstream& out)) {
  const std::string damagedCount = countDamage(files);
  const std::int16_t count = countOf(files);
  if (damagedCount.empty() && only > count) {
    return Listing::absent;
  }
  printHeading(files, out);
  if (!damagedCount.empty()) {
    out << "damaged: " << damagedCount << "\n";
    emit(out);
    return Listing::damaged;
  }
  DamageTally tally;
  const std::int64_t first = only == 0 ? 1 : only;
  if (!listEntries(files, first, only == 0 ? count : only, text, form, {out, emit}, tally)) {
    return Listing::textUnreadable;
  }
  if (only != 0) {
    out << "\n"
        << (tally.damagedMessages == 0 ? "sound" : "damaged") << ": message " << only << " of "
        << count << "\n";
  } else {
    if (count > 0) {
      out << "\n";
    }
    printLeftovers(files, count, out);
    printSummary(count, tally, out);
  }
  emit(out);
  return tally.damagedMessages == 0 ? Listing::sound : Listing::damaged;
}

}  // namespace talmira::tools
