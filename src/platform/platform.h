// The operating system, as far as talmira needs it: console bytes out, the
// terminal, files addressed by byte offset, and the process. Everything here
// speaks in the program's own terms (handles, offsets, OsFault); errno, file
// descriptors and terminal modes stay behind this header, so that a build for
// another system only needs a sibling of platform_posix.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talmira {

// Why the system did not do what was asked. One function in the platform
// file maps the system's error codes onto these; the file layer turns them
// into failure messages by operation.
enum class OsFault : uint8_t {
  none,
  fileNotFound,       // the last component of the name does not exist
  pathNotFound,       // a directory on the way does not exist or is no directory
  accessRefused,      // permissions, or a read-only file system on open
  sharingViolation,   // the file is busy or locked by someone else
  isDirectory,        // the name is a directory, not a file
  noFreeHandle,       // the process or the system has no file handle left
  noRoom,             // the disk or the quota is full, or the file too large
  nameTooLong,        // a component or the whole name is too long
  wrongAccess,        // a read from a write-only or a write to a read-only handle
  writeProtected,     // the medium refuses writes
  deviceUnavailable,  // the device behind the file is not there
  notReady,           // no medium in the drive
  mediaUnreadable,    // a medium of a kind the drive cannot read
  deviceIo,           // the device failed the transfer
  other,
};

enum class FileAccess : uint8_t { readWrite, writeOnly, readOnly };

// An open file as the platform knows it.
struct OsFile {
  int handle = -1;
  bool isDevice = false;  // a character device or a pipe: no positions
};

// The result of a transfer: the bytes moved, and why it stopped short.
struct OsTransfer {
  uint32_t done = 0;
  OsFault fault = OsFault::none;
};

// Console. Writes go straight out, interrupted writes are resumed, and
// every other failure is ignored: a closed or full console never stops a run.
void writeStandardOutput(const uint8_t* bytes, size_t count);
bool standardOutputIsTerminal();
bool standardInputIsTerminal();
// True when the user's locale says the terminal takes UTF-8.
bool terminalTakesUtf8();
// Pauses briefly, discards keys typed ahead, then waits for one key read
// without echo; end of input also ends the wait. Terminal modes are put back,
// also when a signal ends or stops the process during the wait (SIGKILL
// excepted); a continued process gets the wait's modes again.
void waitForKeyPress();

// Process-wide settings for the run: a reader that goes away, or a file size
// limit, must show as a failed write, not kill the process; and a closed
// standard stream is opened on the null device, or held by the root
// directory where that cannot be opened, so that no data file opened later
// can take its place and receive console text. False when a free standard
// stream can be held by neither: the run must not start.
bool prepareProcess();

// The working directory as an absolute path: nameTooLong when it is too
// deep to name, pathNotFound when it is gone.
OsFault workingDirectory(std::string& path);

// Files. Paths are absolute, components separated by '/', spelled as the
// program spells them; where no entry has that exact spelling, a component is
// matched ignoring ASCII letter case (on systems whose names ignore case this
// is what the system does anyway).
OsFault openFile(const std::string& path, FileAccess access, OsFile& file);
// Creates a missing file empty, with the spelling given for its last
// component, releases it at once, and flushes its directory so that the new
// entry survives a power cut. An existing file is left untouched.
OsFault createEmptyFile(const std::string& path);
OsTransfer readFileAt(const OsFile& file, uint8_t* bytes, uint32_t count, int64_t offset);
OsTransfer writeFileAt(const OsFile& file, const uint8_t* bytes, uint32_t count, int64_t offset);
OsFault truncateFile(const OsFile& file);
// Forces the written data of the file to stable storage.
OsFault flushFileToDisk(const OsFile& file);
OsFault closeFile(const OsFile& file);

}  // namespace talmira
