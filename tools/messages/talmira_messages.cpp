// talmira-messages [--message K] DIR
// talmira-messages --help | --version
//
// Shows what the host will deliver from DIR: the index messpnt.ext and the texts in mess.ext, laid
// out as src/publish/message_format.h describes them. DIR and the files in it are found exactly
// as talmira finds them, through the same code: the same separators, ".." as written, and the
// same letter-case matching, so the listing shows the files that talmira DIR appends to (the host
// may write MESSPNT.EXT); it names them as talmira does. Neither file is read whole: both sizes
// come from the file system, the index is read as far as its count reaches and each text at its
// position, so files of any size are listed in little memory.
//
// The listing, on standard output, is described atop message_listing.cpp, which makes it. With
// --message K it lists message K alone, numbered as the whole listing numbers it: the messages that
// a run of talmira appended are those after the count it found, so a host's turn script that noted
// the count shows each of them, whatever the files held before. "--message" is the one option;
// every other argument names the directory, as before it. K is a whole number from 1 to 32767
// (the most an index counts), or the usage is wrong; above a sound count it gives
// "talmira-messages: no message K in DIR, whose messpnt.ext counts N" and lists nothing.
//
// Problems with the directory or the files go to standard error: "talmira-messages: DIR does not
// exist", "talmira-messages: DIR is not a directory", "talmira-messages: DIR: FAILURE" for a name
// that the file layer refuses (FAILURE is talmira's text, such as "Bad file name"),
// "talmira-messages: no messpnt.ext in DIR" or "talmira-messages: cannot read PATH"; "no mess.ext
// in DIR" only when the index cannot be listed either, since beside an index that can be read a
// missing mess.ext is for the listing to judge. DIR and PATH show every byte outside printable
// ASCII as "\xNN", as the listing does on a pipe, so that no name sends the terminal a control
// byte. A read that fails part-way stops the listing there: what was listed stays, up to the
// line of the message whose text could not be read, and no summary follows.
//
// The count and the counted entries are read under a shared lock of messpnt.ext, the lock that
// talmira holds exclusively while it appends, so that a listing never counts half of an append:
// it waits for the append, up to 30 seconds, and mess.ext is opened after the lock is taken, so
// its size covers every counted text. The lock is given up before anything is listed, so a
// listing that waits on a slow reader (a pager) holds up no run. A lock that is still held at
// the end of the wait gives "talmira-messages: PATH is locked by another program", and nothing
// is listed.
//
// Exit status: 0 when everything listed is sound, 1 when anything is damaged, messpnt.ext is
// missing, a file cannot be read, the index stays locked or the message asked for is not
// counted, 2 for wrong usage.
//
// A single argument that is exactly "--help" or "--version" prints the usage or the name and
// version on standard output instead, with exit status 0; a directory of that name is reached as
// ./--help.

#include "common/information_answer.h"
#include "common/visible_bytes.h"
#include "messages/message_listing.h"

#include "base/run_failure.h"
#include "files/file_locks.h"
#include "files/file_names.h"
#include "hostdata/data_directory.h"
#include "platform/platform.h"
#include "publish/message_format.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace talmira::tools {

namespace {

constexpr char usage[] =
    "Usage: talmira-messages [--message K] DIR\n"
    "Lists the message index messpnt.ext of the game host's data directory DIR\n"
    "and decodes every counted message of mess.ext as the race will receive it,\n"
    "noting bytes that belong to no message and naming any damage. Reads only.\n"
    "  --message K   list message K alone (from 1, as the listing numbers them)\n"
    "Exit status: 0 when everything listed is sound (an index that counts\n"
    "no message needs no mess.ext), 1 when something is damaged, missing or\n"
    "cannot be read, 2 for wrong usage.\n"
    "A directory named --help is given as ./--help.\n";

constexpr char shortUsage[] = "usage: talmira-messages [--message K] DIR\n";

constexpr char version[] = "talmira-messages " TALMIRA_VERSION "\n";

// The command line: the directory's argument and the one message asked for (0: all of them).
struct MessagesCommand {
  std::vector<std::string> directory;
  std::int64_t only = 0;
};

// False, with what is wrong in words (empty for a count of arguments that is no command), when
// the arguments are no command.
bool parseCommand(const std::vector<std::string>& arguments, MessagesCommand& command,
                  std::string& wrong) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != "--message") {
      command.directory.push_back(arguments[i]);
      continue;
    }
    if (i + 1 == arguments.size()) {
      wrong = "--message needs a message number";
      return false;
    }
    const std::string& value = arguments[++i];
    std::int32_t number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (error != std::errc{} || stop != end || number < 1 || number > messageCountLimit) {
      wrong = "--message takes a message number from 1 to " + std::to_string(messageCountLimit) +
              ", not " + visibleBytes(value);
      return false;
    }
    command.only = number;
  }
  return command.directory.size() == 1;
}

// A message file of the data directory, found as talmira finds it: the same separators, ".." as
// written and letter-case matching, through the same file layer and platform.
struct OpenedFile {
  std::string path;
  FileReader reader;
};

enum class Found { open, missing, noDirectory, unreadable, locked };

// The listing goes out as the program's console text does: exact bytes to a pipe or a file, and
// on a console of a system that takes text otherwise, the same text as that system shows it.
void writeOut(std::ostringstream& out) {
  const std::string bytes = out.str();
  writeStandardOutput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  out.str({});
}

Found openMessageFile(const DataDirectory& directory, const char* name, OpenedFile& file) {
  file.path = normalizeFileName(dataFilePath(directory, name)).path;
  switch (openFile(file.path, FileAccess::readOnly, file.reader.file)) {
    case OsFault::none: return Found::open;
    case OsFault::fileNotFound: return Found::missing;
    case OsFault::pathNotFound: return Found::noDirectory;
    default: return Found::unreadable;
  }
}

// The system tells only that the way to a file in DIR failed. DIR itself, opened, tells a name
// that leads nowhere from one that names something other than a directory; null when DIR is a
// directory, so that the file's own name led nowhere (a symlink loop, say).
const char* whyNoDirectory(const DataDirectory& directory) {
  OsFile file;
  switch (openFile(normalizeFileName(directory.spelling).path, FileAccess::readOnly, file)) {
    case OsFault::isDirectory: return nullptr;
    case OsFault::fileNotFound:
    case OsFault::pathNotFound: return "does not exist";
    case OsFault::none: closeFile(file); return "is not a directory";
    default: return "is not a directory";
  }
}

// Waits for an append that holds the index, if any.
Found lockIndex(OpenedFile& index) {
  switch (waitForLock(index.reader.file, FileLock::shared)) {
    case OsFault::none: return Found::open;
    case OsFault::sharingViolation: return Found::locked;
    default: return Found::unreadable;
  }
}

// The count first, then as many entries as it counts.
bool readIndex(OpenedFile& file, MessageFiles& files) {
  FileReader& reader = file.reader;
  files.index.resize(
      static_cast<std::size_t>(std::min<std::int64_t>(reader.file.length, messageCountLength)));
  if (!readAt(reader, messageCountPosition - 1, files.index.data(), files.index.size())) {
    return false;
  }
  const std::size_t start = files.index.size();
  files.index.resize(countedIndexSize(files));
  return readAt(reader, static_cast<std::int64_t>(start), files.index.data() + start,
                files.index.size() - start);
}

// Says on standard error why a message file of DIR cannot be listed; nothing for one that is open.
void complainOf(Found found, const OpenedFile& file, const char* name, const std::string& dir) {
  switch (found) {
    case Found::open: break;
    case Found::missing:
      std::cerr << "talmira-messages: no " << name << " in " << dir << "\n";
      break;
    case Found::noDirectory:
    case Found::unreadable:
      std::cerr << "talmira-messages: cannot read " << visiblePath(file.path) << "\n";
      break;
    case Found::locked:
      std::cerr << "talmira-messages: " << visiblePath(file.path)
                << " is locked by another program\n";
      break;
  }
}

// The two message files of DIR as opening them found them, and why DIR itself cannot be listed
// (null when it is a directory).
struct MessageOpening {
  OpenedFile index;
  OpenedFile text;
  Found indexFound = Found::unreadable;
  Found textFound = Found::unreadable;
  const char* noDirectory = nullptr;
};

// The index is opened and locked before mess.ext is opened, so that the size of mess.ext covers
// every text that the index counts.
MessageOpening openMessageFiles(const std::vector<std::string>& arguments) {
  const DataDirectory directory = resolveDataDirectory(readCommandArgument(arguments));
  MessageOpening opening;
  opening.indexFound = openMessageFile(directory, "messpnt.ext", opening.index);
  if (opening.indexFound == Found::open) opening.indexFound = lockIndex(opening.index);
  opening.textFound = openMessageFile(directory, "mess.ext", opening.text);
  if (opening.indexFound == Found::noDirectory || opening.textFound == Found::noDirectory) {
    opening.noDirectory = whyNoDirectory(directory);
  }
  return opening;
}

// Says on standard error why the files of DIR cannot be listed; false when they can.
bool complainOfOpening(const MessageOpening& opening, const std::string& dir) {
  if (opening.noDirectory != nullptr) {
    std::cerr << "talmira-messages: " << dir << " " << opening.noDirectory << "\n";
    return true;
  }
  // Without mess.ext the listing itself tells whether anything is lost.
  if (opening.indexFound == Found::open &&
      (opening.textFound == Found::open || opening.textFound == Found::missing)) {
    return false;
  }
  complainOf(opening.indexFound, opening.index, "messpnt.ext", dir);
  complainOf(opening.textFound, opening.text, "mess.ext", dir);
  return true;
}

MessageFiles messageFiles(const MessageOpening& opening) {
  MessageFiles files;
  files.indexName = "messpnt.ext";
  files.indexSize = opening.index.reader.file.length;
  files.textName = "mess.ext";
  files.textMissing = opening.textFound == Found::missing;
  files.textSize = opening.text.reader.file.length;
  return files;
}

// A terminal shows each byte as the races will see it; a pipe or a file gets plain ASCII.
ByteForm outputByteForm() {
  return standardOutputIsTerminal() && terminalTakesUtf8() ? ByteForm::glyph : ByteForm::hexEscape;
}

// Reads the counted index, lets it go and lists both files, or the one message asked for; the
// exit status.
int listOpenedFiles(MessageOpening& opening, std::int64_t only, const std::string& dir) {
  MessageFiles files = messageFiles(opening);
  if (!readIndex(opening.index, files)) {
    std::cerr << "talmira-messages: cannot read " << visiblePath(opening.index.path) << "\n";
    return 1;
  }
  // The listing needs nothing more of the index: closed, it holds up no append.
  closeFile(opening.index.reader.file);
  std::ostringstream out;
  const Listing listing =
      listMessages(files, only, opening.text.reader, outputByteForm(), out, writeOut);
  if (listing == Listing::textUnreadable) {
    std::cerr << "talmira-messages: cannot read " << visiblePath(opening.text.path) << "\n";
  }
  if (listing == Listing::absent) {
    std::cerr << "talmira-messages: no message " << only << " in " << dir << ", whose "
              << files.indexName << " counts " << messageCountOf(files) << "\n";
  }
  return listing == Listing::sound ? 0 : 1;
}

int runMessages(const std::vector<std::string>& arguments) {
  if (answerInformationRequest(arguments, usage, version)) return 0;
  MessagesCommand command;
  std::string wrong;
  if (!parseCommand(arguments, command, wrong)) {
    if (!wrong.empty()) std::cerr << "talmira-messages: " << wrong << "\n";
    std::cerr << shortUsage;
    return 2;
  }
  const std::string dir = visibleBytes(command.directory[0]);
  MessageOpening opening;
  try {
    opening = openMessageFiles(command.directory);
  } catch (const RunFailure& failure) {
    std::cerr << "talmira-messages: " << dir << ": " << failure.message << "\n";
    return 1;
  }
  if (complainOfOpening(opening, dir)) return 1;
  return listOpenedFiles(opening, command.only, dir);
}

}  // namespace
}  // namespace talmira::tools

int main(int argc, char** argv) {
  return talmira::tools::runMessages(talmira::programArguments(argc, argv));
}
