/*
 * Checks a pair of message files already held in memory, an index and its texts, and writes a
 * readable listing with the damage found. The count at the start of the index drives a loop that
 * measures how much of each entry is present before decoding it, since the integer readers do no
 * bounds checks. Each whole entry then yields its decoded text and a bit set of damage kinds.
 * Those sets, and the entries that are cut or missing, add up in one tally, which decides the
 * closing summary and the returned verdict.
 */
#include "message_listing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::size_t countSize = 2;
// An entry holds the recipient at byte 0, the position at 2 and the length at 6, so entry 3 starts
// at 2 + 8 * 2 = 18.
constexpr std::size_t entrySize = 8;
constexpr unsigned char encodingOffset = 13;
constexpr unsigned char carriageReturn = 13;

// Each value is a bit number in a damage set and an index into both the tally and the labels, so
// damageKindCount must stay last.
enum Damage {
  damageEntryCutShort,
  damageEntryMissing,
  damagePositionBelowOne,
  damageNegativeLength,
  damageTextPastEnd,
  damageStoredByteBelowOffset,
  damageKindCount
};

// Must keep the order of Damage, which is also the order of the summary's lines.
constexpr std::array<std::string_view, damageKindCount> damageLabels = {
    "entry cut short",
    "entry missing",
    "position below 1",
    "negative length",
    "text past the end of the file",
    "stored byte below 13"};

struct MessageIndexEntry {
  std::int16_t recipient;
  // Counted from 1 in the text file, as are the byte numbers in the listing.
  std::int32_t position;
  std::int16_t length;
};

// Messages found damaged, by kind and in all; a message can show several kinds.
struct DamageTally {
  std::array<std::int64_t, damageKindCount> messagesOfKind{};
  std::int64_t damagedMessages = 0;
};

// Widens to an unsigned 32-bit value so that the shift by 24 cannot overflow a signed int. The
// offset must lie inside the vector.
std::uint32_t byteAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return bytes[offset];
}

// Low byte first; the bytes FF FF give -1, which is how a negative count or length can turn up.
std::int16_t readInt16(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return static_cast<std::int16_t>(byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8);
}

std::int32_t readInt32(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return static_cast<std::int32_t>(byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8 |
                                   byteAt(bytes, offset + 2) << 16 |
                                   byteAt(bytes, offset + 3) << 24);
}

// The caller makes sure that all 8 bytes from offset on are there.
MessageIndexEntry readEntry(const std::vector<unsigned char>& index, std::size_t offset) {
  return {readInt16(index, offset), readInt32(index, offset + 2), readInt16(index, offset + 6)};
}

std::string amount(std::int64_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

void appendVisible(std::string& line, unsigned char plain) {
  if (plain >= 32 && plain <= 126) {
    line += static_cast<char>(plain);
    return;
  }
  constexpr std::string_view hexDigits = "0123456789ABCDEF";
  line += "\\x";
  line += hexDigits[plain >> 4];
  line += hexDigits[plain & 0x0F];
}

void printTextLine(const std::string& line, std::ostream& out) {
  out << "  |" << (line.empty() ? "" : " ") << line << "\n";
}

// Decodes stored bytes line by line; the carriage return that ends a line becomes a line end.
void printText(const unsigned char* begin, const unsigned char* end, std::ostream& out) {
  std::string line;
  // Stays false after a carriage return, so a text that ends with one gets neither an extra empty
  // line nor the note below.
  bool lineOpen = false;
  for (const unsigned char* stored = begin; stored != end; ++stored) {
    // The cast wraps modulo 256: a stored 26 gives 13, the carriage return, and a stored 5 gives
    // 248.
    const auto plain = static_cast<unsigned char>(*stored - encodingOffset);
    if (plain == carriageReturn) {
      printTextLine(line, out);
      line.clear();
      lineOpen = false;
    } else {
      appendVisible(line, plain);
      lineOpen = true;
    }
  }
  if (lineOpen) {
    printTextLine(line, out);
    out << "  (no line end at the end of the text)\n";
  }
}

// Lists one whole entry and its text; returns the kinds of damage found as a bit set.
unsigned listEntry(const MessageFiles& files, std::int64_t number, const MessageIndexEntry& entry,
                   std::ostream& out) {
  out << "message " << number << ": recipient " << entry.recipient << ", position "
      << entry.position << ", length " << entry.length << "\n";
  unsigned damage = 0;
  if (entry.position < 1) {
    out << "  ! position below 1\n";
    damage |= 1u << damagePositionBelowOne;
  }
  if (entry.length < 0) {
    out << "  ! negative length\n";
    damage |= 1u << damageNegativeLength;
  }
  // Both claims are tested before leaving, so one entry can report both. Going on would form
  // pointers from a position or length that describes no text.
  if (damage != 0) {
    return damage;
  }
  if (entry.length == 0) {
    out << "  (empty text)\n";
    return damage;
  }

  const auto textSize = static_cast<std::int64_t>(files.text.size());
  const std::int64_t first = entry.position;
  // Computed in 64 bits, as a position near the 32-bit maximum plus a length would overflow.
  // Position 57 with length 56 ends at byte 112.
  const std::int64_t last = first + entry.length - 1;
  const std::int64_t presentLast = std::min(last, textSize);
  // Both ends are held to the file's size, so begin never passes end. With 100 bytes of text,
  // position 90 and length 20 show the 11 bytes 90 to 100; position 150 gives an empty range at
  // the end.
  const unsigned char* begin = files.text.data() + std::min(first - 1, textSize);
  const unsigned char* end = files.text.data() + presentLast;
  if (begin < end) {
    printText(begin, end, out);
  }
  if (last > textSize) {
    out << "  ! text runs past the end of " << files.textName << " (it would end at byte " << last
        << ")\n";
    damage |= 1u << damageTextPastEnd;
  }
  const std::int64_t belowOffset =
      std::count_if(begin, end, [](unsigned char b) { return b < encodingOffset; });
  if (belowOffset > 0) {
    const auto firstBad =
        std::find_if(begin, end, [](unsigned char b) { return b < encodingOffset; });
    // first counts from 1 and the distance from 0, so their sum is a byte number from 1: the third
    // byte of a text at 57 is byte 59.
    out << "  ! " << amount(belowOffset, "stored byte") << " below 13, the first at byte "
        << first + (firstBad - begin) << " of " << files.textName << "\n";
    damage |= 1u << damageStoredByteBelowOffset;
  }
  return damage;
}

// Adds the same damage for a number of messages at once. A message with two kinds counts under
// both but once in the total, so the kinds can add up to more than damagedMessages.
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

// Bytes that follow the last counted entry and the last counted text are left over from an append
// that stopped before it wrote the count; the host ignores them, so they are only noted.
void printLeftovers(const MessageFiles& files, std::int16_t count, std::ostream& out) {
  // Needs a count of 0 or more, since a negative one would become a huge size here; listMessages
  // returns before this call in that case.
  const std::size_t indexUsed = countSize + entrySize * static_cast<std::size_t>(count);
  if (files.index.size() > indexUsed) {
    out << "note: " << amount(static_cast<std::int64_t>(files.index.size() - indexUsed), "byte")
        << " of " << files.indexName << " after the last counted entry belong to no message\n";
  }
  std::int64_t textUsed = 0;
  if (count > 0) {
    // Without a whole last entry the end of its text is unknown, so nothing is said of the text
    // file.
    if (files.index.size() < indexUsed) {
      return;
    }
    const MessageIndexEntry last = readEntry(files.index, indexUsed - entrySize);
    if (last.position < 1 || last.length < 0) {
      return;
    }
    // The last counted entry alone sets where the texts end. With a count of 0 this stays 0, and
    // all bytes of the text file are noted.
    textUsed = std::int64_t{last.position} + last.length - 1;
  }
  const auto textSize = static_cast<std::int64_t>(files.text.size());
  if (textSize > textUsed) {
    out << "note: " << amount(textSize - textUsed, "byte") << " of " << files.textName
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

}  // namespace

bool listMessages(const MessageFiles& files, std::ostream& out) {
  // An empty index is what the host leaves when it created the file and wrote nothing: count 0.
  const bool countCutShort = files.index.size() == 1;
  // A single byte also gives 0 here, so countCutShort has to be tested separately, or such an
  // index would pass as an empty one.
  const std::int16_t count =
      files.index.size() < countSize ? std::int16_t{0} : readInt16(files.index, 0);
  out << "index " << files.indexName << ": "
      << amount(static_cast<std::int64_t>(files.index.size()), "byte");
  if (countCutShort) {
    out << ", count cut short\n";
  } else {
    out << ", count " << count << "\n";
  }
  out << "texts " << files.textName << ": "
      << amount(static_cast<std::int64_t>(files.text.size()), "byte") << "\n\n";
  if (countCutShort) {
    out << "damaged: count cut short\n";
    return false;
  }
  if (count < 0) {
    out << "damaged: negative count\n";
    return false;
  }

  DamageTally tally;
  // The 64-bit counter can step past a count of 32767, where a 16-bit one could not.
  for (std::int64_t number = 1; number <= count; ++number) {
    const std::size_t offset = countSize + entrySize * static_cast<std::size_t>(number - 1);
    // The comparison comes first because the unsigned subtraction would wrap when the index ends
    // before this entry.
    const std::size_t present = files.index.size() > offset ? files.index.size() - offset : 0;
    if (present == 0) {
      if (number == count) {
        out << "message " << number << ": not in " << files.indexName << "\n  ! entry missing\n";
      } else {
        out << "messages " << number << " to " << count << ": not in " << files.indexName
            << "\n  ! entries missing\n";
      }
      // Once one entry is wholly absent, so are all later ones; they are tallied together and the
      // loop ends. With a count of 4 and an index of 15 bytes, message 2 has 5 of its 8 bytes, and
      // messages 3 and 4 are added here as 4 - 3 + 1 = 2.
      addDamage(tally, 1u << damageEntryMissing, count - number + 1);
      break;
    }
    if (present < entrySize) {
      out << "message " << number << ": cut short, " << present << " of " << entrySize
          << " bytes in " << files.indexName << "\n  ! entry cut short\n";
      addDamage(tally, 1u << damageEntryCutShort, 1);
      continue;
    }
    addDamage(tally, listEntry(files, number, readEntry(files.index, offset), out), 1);
  }
  // With a count of 0 the empty line after the header already separates what follows.
  if (count > 0) {
    out << "\n";
  }
  printLeftovers(files, count, out);
  printSummary(count, tally, out);
  // Leftover bytes do not enter the tally, so an index or text file with notes alone still returns
  // true.
  return tally.damagedMessages == 0;
}
