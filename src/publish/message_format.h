// The host's two message files, described once for the program, which
// appends to them, for talmira-messages, which lists them, and for the
// fuzzer, which checks what a run left in them. Positions are 1-based, as the
// file layer takes them; integers are little-endian two's complement.
//
//   messpnt.ext, the index
//     position 1            int16  the message count (an empty file reads as 0)
//     position 3 + 8(k-1)   entry k, k = 1..count, 8 bytes:
//       entry position 1    int16  the recipient, a race number
//       entry position 3    int32  where the text starts in mess.ext
//       entry position 7    int16  the length of the text in bytes
//   mess.ext, the texts back to back, with no header or separator: every
//     byte b of a text is stored as b + 13, so only 0 to 242 can be stored
//
// The count is the commit point of an append: what lies after the last
// counted entry belongs to no message (an append that stopped before its
// count left it), and the next append writes over it. In mess.ext a counted
// entry that the index holds in full claims the bytes from its position to
// position + length - 1, as far as the file reaches, when both are 1 or more;
// bytes after the last claimed one belong to no message. The count's 16 bits
// hold at most 32767 messages.
#pragma once

#include <cstdint>

namespace talmira {

inline constexpr int32_t messageCountPosition = 1;
inline constexpr int32_t messageCountLength = 2;
inline constexpr int32_t messageEntryLength = 8;

// Where entry k starts; entry count + 1 is where the next new entry goes.
constexpr int32_t messageEntryPosition(int32_t k) {
  return messageCountPosition + messageCountLength + messageEntryLength * (k - 1);
}

// The fields of an entry, by their position within it.
inline constexpr int32_t entryRecipientAt = 1;
inline constexpr int32_t entryTextPositionAt = 3;
inline constexpr int32_t entryTextLengthAt = 7;

// The last byte of a mess.ext of textLength bytes that an entry held in full
// claims, or 0 when it claims none. Computed in 64 bits, so a text that
// would run past the largest position still claims what the file holds.
constexpr int64_t lastClaimedByte(int32_t position, int16_t length, int64_t textLength) {
  if (position < 1 || length < 1 || position > textLength) return 0;
  int64_t last = int64_t{position} + length - 1;
  return last < textLength ? last : textLength;
}

inline constexpr uint8_t messageEncodingOffset = 13;
inline constexpr int16_t messageCountLimit = 32767;

}  // namespace talmira
