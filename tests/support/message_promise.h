// The promise an append keeps in the message files, checked from their
// bytes alone and never by the program's own rule: the index counts the old
// messages, or the old ones and all the new; no byte that an old counted
// entry claims has changed, in the index or in mess.ext; and each new
// counted entry names its recipient and claims exactly its message's bytes,
// right after every byte claimed before it. Files cut short keep it too: a
// counted entry that the index does not hold in full has lost what it
// claimed, so it is taken to claim all that mess.ext holds; what the claims
// reach past the end of mess.ext stays theirs; and once the new messages
// are counted, the old entries and claimed texts are whole, with zeros
// where the files ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talmira::test {

// What the message files count: the count, the part of the counted entries
// (8 bytes each) that the index holds, the farthest byte of mess.ext that
// they claim, and mess.ext up to that byte, as far as it holds it.
struct CountedMessages {
  int16_t count = 0;
  std::string entries;
  int64_t claimed = 0;
  std::string texts;
};

// What an index and its texts count, as the program reads them: bytes
// missing at the end read as zero.
CountedMessages countedMessages(const std::string& index, const std::string& texts);

// The messages of one run: one for each recipient, in order, all with the
// same text as stored.
struct NewMessages {
  std::vector<int16_t> recipients;
  std::string text;
};

enum class Append { mayFail, mustHappen };

// The part of the promise that the files break, or "" when they keep it
// all; `counted` becomes what they count.
std::string brokenMessagePromise(const CountedMessages& before, const NewMessages& added,
                                 const std::string& index, const std::string& texts, Append append,
                                 CountedMessages& counted);

}  // namespace talmira::test
