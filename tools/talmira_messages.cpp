// talmira-messages DIR
// talmira-messages --help | --version
//
// Shows what the host will deliver from DIR: the index messpnt.ext and the texts in mess.ext, laid
// out as src/publish/message_format.h describes them. Each file is looked up by its exact
// lower-case name first, then by a case-insensitive match (the host may write MESSPNT.EXT); the
// listing names the files as found. Neither file is read whole: both sizes come from the file
// system, the index is read as far as its count reaches and each text at its position, so files
// of any size are listed in little memory.
//
// Output, on standard output:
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
// - Two header lines, then an empty line.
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
//   of a single byte (header "count cut short"), "damaged: count cut short". An empty index reads
//   as count 0, as the host reads it.
//
// Problems with the directory or the files go to standard error, as
// "talmira-messages: no messpnt.ext in DIR" or "talmira-messages: cannot read PATH". A read that
// fails part-way stops the listing there: what was listed stays, up to the line of the message
// whose text could not be read, and no summary follows.
//
// Exit status: 0 when everything counted is sound, 1 when anything is damaged or a file is missing
// or unreadable, 2 for wrong usage.
//
// A single argument that is exactly "--help" or "--version" prints the usage or the name and
// version on standard output instead, with exit status 0; a directory of that name is reached as
// ./--help.

#include "message_listing.h"

#include "platform/platform.h"
#include "publish/message_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char usage[] =
    "Usage: talmira-messages DIR\n"
    "Lists the message index messpnt.ext of the game host's data directory DIR\n"
    "and decodes every counted message of mess.ext as the race will receive it,\n"
    "noting bytes that belong to no message and naming any damage. Reads only.\n"
    "Exit status: 0 when everything counted is sound, 1 when something is\n"
    "damaged or a file is missing or cannot be read, 2 for wrong usage.\n"
    "A directory named --help is given as ./--help.\n";

constexpr char version[] = "talmira-messages " TALMIRA_VERSION "\n";

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

// The exact name wins; among case-insensitive matches the smallest name is taken, so the choice
// does not depend on the order in which the directory lists its files.
std::optional<fs::path> findFile(const fs::path& dir, std::string_view name) {
  std::error_code error;
  if (fs::is_regular_file(dir / name, error)) {
    return dir / name;
  }
  std::optional<fs::path> found;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const fs::path candidate = it->path();
    if (!it->is_regular_file(error) || lowerCase(candidate.filename().string()) != name) {
      continue;
    }
    if (!found || candidate.filename() < found->filename()) {
      found = candidate;
    }
  }
  return found;
}

// A message file found in DIR, open for reading.
struct OpenedFile {
  fs::path path;
  std::int64_t size = 0;
  std::ifstream stream;
};

// The stream reads without a buffer of its own, so that each read is one read of the file and
// nothing is read that the listing does not show.
bool openFile(const fs::path& dir, std::string_view name, OpenedFile& file) {
  const std::optional<fs::path> path = findFile(dir, name);
  if (!path) {
    std::cerr << "talmira-messages: no " << name << " in " << dir.string() << "\n";
    return false;
  }
  file.path = *path;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file.path, error);
  file.stream.rdbuf()->pubsetbuf(nullptr, 0);
  file.stream.open(file.path, std::ios::binary);
  if (error || !file.stream.is_open() ||
      size > static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max())) {
    std::cerr << "talmira-messages: cannot read " << file.path.string() << "\n";
    return false;
  }
  file.size = static_cast<std::int64_t>(size);
  return true;
}

// The count first, then as many entries as it counts.
bool readIndex(OpenedFile& file, MessageFiles& files) {
  FileReader reader{file.stream};
  files.index.resize(
      static_cast<std::size_t>(std::min<std::int64_t>(file.size, talmira::messageCountLength)));
  if (!readAt(reader, talmira::messageCountPosition - 1, files.index.data(), files.index.size())) {
    return false;
  }
  const std::size_t start = files.index.size();
  files.index.resize(countedIndexSize(files));
  return readAt(reader, static_cast<std::int64_t>(start), files.index.data() + start,
                files.index.size() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = talmira::programArguments(argc, argv);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    std::cout << (arguments[0] == "--help" ? usage : version);
    return 0;
  }
  if (arguments.size() != 1) {
    std::cerr << "usage: talmira-messages DIR\n";
    return 2;
  }
  const fs::path dir = arguments[0];
  std::error_code error;
  if (!fs::is_directory(dir, error)) {
    std::cerr << "talmira-messages: " << dir.string() << " is not a directory\n";
    return 1;
  }
  OpenedFile index;
  OpenedFile text;
  const bool indexOpen = openFile(dir, "messpnt.ext", index);
  const bool textOpen = openFile(dir, "mess.ext", text);
  if (!indexOpen || !textOpen) {
    return 1;
  }
  MessageFiles files;
  files.indexName = index.path.filename().string();
  files.indexSize = index.size;
  files.textName = text.path.filename().string();
  files.textSize = text.size;
  if (!readIndex(index, files)) {
    std::cerr << "talmira-messages: cannot read " << index.path.string() << "\n";
    return 1;
  }
  FileReader textReader{text.stream};
  // A terminal shows each byte as the races will see it; a pipe or a file gets plain ASCII.
  const ByteForm form = talmira::standardOutputIsTerminal() && talmira::terminalTakesUtf8()
                            ? ByteForm::glyph
                            : ByteForm::hexEscape;
  const Listing listing = listMessages(files, textReader, form, std::cout);
  if (listing == Listing::textUnreadable) {
    std::cerr << "talmira-messages: cannot read " << text.path.string() << "\n";
  }
  return listing == Listing::sound ? 0 : 1;
}
