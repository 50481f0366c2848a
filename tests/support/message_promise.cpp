/*
 * Decodes the message index and its texts into a summary of what they count, then compares a
 * summary taken before an append with the files found after it. The check first proves that the
 * old bytes survived, then rebuilds the exact bytes each new entry and text must have. The summary
 * it hands back can serve as the starting point for the next check.
 */
#include "support/message_promise.h"

#include "support/stored_bytes.h"

#include <algorithm>

namespace talmira::test {

namespace {

constexpr size_t entryLength = 8;

// Unsigned, so a byte of 0x80 or more is not sign-extended into the higher bits when callers
// combine bytes with shifts.
uint32_t byteOf(const std::string& bytes, size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0u;
}

// Whether `bytes` hold `expected` from the offset `at` on.
bool holdsAt(const std::string& bytes, size_t at, const std::string& expected) {
  // The size test comes first because compare() throws when `at` lies past the end.
  return expected.empty() || (at + expected.size() <= bytes.size() &&
                              bytes.compare(at, expected.size(), expected) == 0);
}

}  // namespace

CountedMessages countedMessages(const std::string& index, const std::string& texts) {
  CountedMessages counted;
  counted.count = static_cast<int16_t>(byteOf(index, 0) | byteOf(index, 1) << 8);
  // A negative count is taken as zero here; cast to size_t it would become huge.
  const size_t entryBytes = entryLength * static_cast<size_t>(std::max<int16_t>(counted.count, 0));
  if (index.size() > 2) counted.entries = index.substr(2, entryBytes);
  const auto textLength = static_cast<int64_t>(texts.size());
  for (int16_t k = 0; k < counted.count; ++k) {
    const size_t at = 2 + entryLength * static_cast<size_t>(k);
    // With 20 bytes of index, entry 2 starts at 18 and would end at 26, so it and all later ones
    // are incomplete.
    if (at + entryLength > index.size()) {
      counted.claimed = std::max(counted.claimed, textLength);
      break;
    }
    const auto position =
        static_cast<int32_t>(byteOf(index, at + 2) | byteOf(index, at + 3) << 8 |
                             byteOf(index, at + 4) << 16 | byteOf(index, at + 5) << 24);
    const auto length = static_cast<int16_t>(byteOf(index, at + 6) | byteOf(index, at + 7) << 8);
    if (position > 0 && length > 0) {
      // Positions count from 1: position 11 with length 5 claims up to byte 15. The sum is 64-bit,
      // so a large position cannot overflow it.
      counted.claimed = std::max(counted.claimed, int64_t{position} - 1 + length);
    }
  }
  counted.texts = texts.substr(0, static_cast<size_t>(std::min(counted.claimed, textLength)));
  return counted;
}

std::string brokenMessagePromise(const CountedMessages& before, const NewMessages& added,
                                 const std::string& index, const std::string& texts, Append append,
                                 CountedMessages& counted) {
  const auto newCount = static_cast<int16_t>(added.recipients.size());
  const bool mustAppend = append == Append::mustHappen;
  const CountedMessages now = countedMessages(index, texts);
  // The sum is an int, so a count that wrapped from 32767 to -32768 does not match.
  if (now.count != before.count + newCount && (mustAppend || now.count != before.count)) {
    return mustAppend ? "the count is not raised by the new messages"
                      : "the count is neither the old one nor the old one plus the new messages";
  }
  if (!holdsAt(index, 2, before.entries)) return "an old entry changed";
  if (!holdsAt(texts, 0, before.texts)) return "an old text changed";
  counted = before;
  counted.count = now.count;
  if (now.count == before.count) return "";
  if (before.claimed > static_cast<int64_t>(texts.size())) {
    return "a counted entry's text is not on the disk";
  }
  // Counted with the new messages, the old entries and their texts are whole.
  counted.entries.resize(entryLength * static_cast<size_t>(std::max<int16_t>(before.count, 0)),
                         '\0');
  // Only ever grows: the held texts are never longer than `claimed`.
  counted.texts.resize(static_cast<size_t>(before.claimed), '\0');
  if (!holdsAt(index, 2, counted.entries)) return "an old entry cut short is not filled with zeros";
  if (!holdsAt(texts, 0, counted.texts)) return "an old text cut short is not filled with zeros";
  const std::string& message = added.text;
  for (size_t j = 0; j < added.recipients.size(); ++j) {
    // After 10 claimed bytes, two 5-byte messages must sit at positions 11 and 16.
    auto position = static_cast<int32_t>(counted.texts.size() + 1);
    std::string entry =
        word(added.recipients[j]) + longWord(position) + word(static_cast<int32_t>(message.size()));
    size_t at = 2 + counted.entries.size();
    if (!holdsAt(index, at, entry)) return "a counted entry is not as written";
    if (!holdsAt(texts, static_cast<size_t>(position - 1), message)) {
      return "a counted entry's text is not on the disk";
    }
    counted.entries += entry;
    counted.texts += message;
  }
  counted.claimed = static_cast<int64_t>(counted.texts.size());
  return "";
}

}  // namespace talmira::test
