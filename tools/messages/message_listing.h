#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

// The host's two message files as found on disk, with the names under which they were found and
// their sizes as the file system gives them. Of the index only the count and the counted entries
// are held, as far as the file has them: at most 2 + 8 x 32767 bytes, whatever the file's size.
struct MessageFiles {
  std::string indexName;
  std::int64_t indexSize = 0;
  std::vector<unsigned char> index;
  std::string textName;
  bool textMissing = false;  // no mess.ext at all: sound only while the count is 0
  std::int64_t textSize = 0;
};

// absent: the count is sound, and below the one message asked for; nothing is listed.
enum class Listing { sound, damaged, textUnreadable, absent };

// How a decoded byte outside printable ASCII (32 to 126) is shown, the carriage return that ends
// a line aside: as \xNN in upper-case hexadecimal, or as its code page 437 glyph in UTF-8 (0 as a
// blank), as a race sees it; either way no control byte reaches a terminal.
enum class ByteForm { hexEscape, glyph };

// A message file as the system opened it: each read is one read of the file at its offset.
struct FileReader {
  OsFile file;
};

// Reads count bytes from the 0-based offset; false when the file cannot give them all.
bool readAt(FileReader& reader, std::int64_t offset, unsigned char* bytes, std::size_t count);

// How many of the index's first bytes the listing needs, once files.index holds the count (or
// all of an index shorter than a count): the count and the entries it counts, as far as the file
// has them.
std::size_t countedIndexSize(const MessageFiles& files);

// The index's count, 0 for an index shorter than a count, as the host reads it.
std::int16_t messageCountOf(const MessageFiles& files);

// Makes the listing described at the top of message_listing.cpp in out, of every counted message
// or, when only is not 0, of message number only (from 1) alone, reading each text from text at
// its position, and hands out to emit after each message (the first with the heading) and at the
// end, so that out never holds more than one message. A text that cannot be read ends the
// listing after its message line.
Listing listMessages(const MessageFiles& files, std::int64_t only, FileReader& text, ByteForm form,
                     std::ostringstream& out, void (*emit)(std::ostringstream& out));

}  // namespace talmira::tools
