// The operating system, as far as talmira needs it: the program's arguments,
// console bytes out, the terminal, names and files addressed by byte offset,
// and the process. Everything here speaks in the program's own terms
// (handles, offsets, OsFault); error codes, descriptors and terminal modes
// stay behind this header. Each system has its siblings of the files that
// implement it (console_posix.cpp, files_posix.cpp, names_posix.cpp, ...), and
// the build picks them by the system it builds for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talmira {

// ---- The process ----------------------------------------------------------

// The program's arguments after its name, as bytes in UTF-8 (on POSIX the
// words of argv as they are).
std::vector<std::string> programArguments(int argc, char** argv);

// Process-wide settings for the run: a reader that goes away, or a file size
// limit, must show as a failed write, not kill the process; and a closed
// standard stream is opened on the null device, or held by the root
// directory where that cannot be opened, so that no data file opened later
// can take its place and receive console text. False when a free standard
// stream can be held by neither: the run must not start.
bool prepareProcess();

// Milliseconds on a clock that only goes forward: not the time of day, which
// the user may set back.
int64_t monotonicMilliseconds();
// Sleeps for about this long; a signal that interrupts the sleep does not
// shorten it.
void pauseFor(uint32_t milliseconds);

// ---- The console ----------------------------------------------------------

// Writes go straight out, interrupted writes are resumed, and every other
// failure is ignored: a closed or full console never stops a run.
void writeStandardOutput(const uint8_t* bytes, size_t count);
bool standardOutputIsTerminal();
bool standardInputIsTerminal();
// True when the terminal takes UTF-8 (on POSIX: the user's locale says so).
bool terminalTakesUtf8();
// Pauses briefly, discards keys typed ahead, then waits for one key read
// without echo; end of input also ends the wait. Terminal modes are put back,
// also when a signal ends or stops the process during the wait (SIGKILL
// excepted); a continued process gets the wait's modes again.
void waitForKeyPress();

// ---- Why the system did not do what was asked ------------------------------

// One function in each system's files maps its error codes onto these; the
// file layer turns them into failure messages by step.
enum class OsFault : uint8_t {
  none,
  fileNotFound,       // the last component of the name does not exist
  pathNotFound,       // a directory on the way does not exist or is no directory
  accessRefused,      // permissions
  sharingViolation,   // the file is busy or locked by someone else
  isDirectory,        // the name is a directory, not a file
  isSymbolicLink,     // a symbolic link where an open follows none
  noFreeHandle,       // the process or the system has no file handle left
  noRoom,             // the disk or the quota is full
  fileTooLarge,       // past the file size limit of the process or the file system
  nameTooLong,        // a component or the whole name is too long
  badName,            // a name that the system forbids
  wrongAccess,        // a read from a write-only or a write to a read-only handle
  writeProtected,     // the medium or a read-only file system refuses writes
  deviceUnavailable,  // the drive or the device behind the file is not there
  notReady,           // no medium in the drive
  mediaUnreadable,    // a medium of a kind the drive cannot read
  deviceIo,           // the device failed the transfer
  writeFault,         // the device failed a write
  outOfMemory,        // the system had no memory for the request
  locksUnsupported,   // the file system or the device keeps no locks
  other,
};

// ---- Names ----------------------------------------------------------------

// The system's part of naming a file. The file layer checks the empty name
// and the device words, asks pathStart where the name is rooted, splits the
// rest at '\' and '/', drops "." and applies ".." itself, and hands the
// components to systemPath.
struct PathStart {
  std::string root;                     // where every path of the system begins
  std::vector<std::string> components;  // the directory a relative name is under
  size_t consumed = 0;                  // bytes of the name that named the root
};
// On POSIX there is one root, "/": a name that begins with a separator starts
// there, any other under the working directory; a letter and a colon name a
// drive, which this system does not have (deviceUnavailable).
OsFault pathStart(std::string_view name, PathStart& start);
// The absolute path of the system for these components under the start's
// root: badName for a component the system forbids, nameTooLong for one or a
// whole path past the system's limits (on Linux 255 and 4095 bytes).
OsFault systemPath(const PathStart& start, const std::vector<std::string>& components,
                   std::string& path);
// A path of systemPath as the user is shown it: on Windows without the \\?\ by
// which the system takes a path as it stands (\\?\C:\A as C:\A, \\?\UNC\S\H\A as
// \\S\H\A), any other path as it is; on POSIX every path as it is.
std::string shownPath(const std::string& path);

// ---- Files ----------------------------------------------------------------

enum class FileAccess : uint8_t { readWrite, writeOnly, readOnly };

// A descriptor on POSIX; wide enough for the handle of any system.
using OsHandle = intptr_t;

// Which file an open handle reaches, whatever name or link led to it: on
// POSIX the device and inode number, on Windows the volume serial number and
// the 128-bit file id. A device has none, and neither has a file whose file
// system gives an id of 0.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t idLow = 0;
  uint64_t idHigh = 0;
};

// True when both reach one file; never for a file without an identity.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return (a.idLow != 0 || a.idHigh != 0) && a.volume == b.volume && a.idLow == b.idLow &&
         a.idHigh == b.idHigh;
}

// An open file as the system knows it.
struct OsFile {
  OsHandle handle = -1;
  bool isDevice = false;  // a character device or a pipe: no positions
  bool locked = false;    // holds a lock of lockFile, which closeFile gives up
  int64_t length = 0;     // the file's length when it was opened or locked; 0 for a device
  FileIdentity identity;  // none for a device
};

// The result of a transfer: the bytes moved, and why it stopped short.
struct OsTransfer {
  uint32_t done = 0;
  OsFault fault = OsFault::none;
};

// Forgets what the file half learnt during an earlier run (the working
// directory, the spellings found on disk), so that a process that runs the
// job many times sees nothing of an earlier run.
void startFileRun();

// Paths come from systemPath. Where no entry has the exact spelling of a
// component, POSIX matches it ignoring ASCII letter case, listing each
// directory at most once per run; in a directory that may not be listed only
// the all-capitals spelling is tried. A read-only file system refuses an open
// for writing with writeProtected.
OsFault openFile(const std::string& path, FileAccess access, OsFile& file);
// The path of a file (from systemPath) in its directory as openFile finds
// that directory: on POSIX each component spelled as it stands on disk, the
// exact spelling first, then the one that matches ignoring ASCII letter case,
// with what the run has learnt of its directories (and teaching it this one);
// on Windows, whose names ignore letter case, the path as given. The last
// component stays as given, there or not. pathNotFound where a directory on
// the way is not there in any letter case; a look at the disk that fails
// gives its fault.
OsFault spellDirectoryOnDisk(const std::string& path, std::string& spelled);
// Creates a missing file empty, with the spelling given for its last
// component, and releases it at once; on POSIX its directory is flushed too,
// so that the new entry survives a power cut, where the directory can be
// opened and flushed. An existing file is left untouched.
OsFault createEmptyFile(const std::string& path);
OsTransfer readFileAt(const OsFile& file, uint8_t* bytes, uint32_t count, int64_t offset);
OsTransfer writeFileAt(const OsFile& file, const uint8_t* bytes, uint32_t count, int64_t offset);
// Cuts the file to length 0.
OsFault truncateFile(const OsFile& file);
// Forces the written data of the file to stable storage.
OsFault flushFileToDisk(const OsFile& file);
OsFault closeFile(const OsFile& file);

// A lock that programs which take it see and wait for. Programs that take
// none read and write as if there were none: on POSIX the whole file is
// locked, as advice to other lockers; on Windows, whose locks bar reads and
// writes, a range far past any data (the last 64 KiB below 2^63).
enum class FileLock : uint8_t { shared, exclusive };
// Tries once to take the lock for this open file: a shared lock is refused
// while another holds an exclusive one, an exclusive while another holds
// either (two opens of one file are two holders, in one process too). Gives
// sharingViolation when refused so, locksUnsupported where the file system
// keeps none. Once the lock is taken the file's length is read again, as
// another locker may have changed the file since the open. The close gives
// the lock up.
OsFault lockFile(OsFile& file, FileLock lock);

// ---- Files named as the system names them -----------------------------------

// The tools' own files, which the user names as any other program's: a path
// absolute or relative to the working directory, spelled exactly (no other
// letter case is looked for), with none of the host's name rules. The
// handles are used with the calls above.
enum class PlainOpen : uint8_t {
  reading,      // an existing file, for reading only: fileNotFound when missing
  lockKeeping,  // for reading and writing, created empty when missing; on
                // POSIX a symbolic link in its place is refused (isSymbolicLink)
  creating,     // a new file for writing only; one that is there already,
                // a symbolic link too, is refused (sharingViolation)
};
OsFault openPlainFile(const std::string& path, PlainOpen how, OsFile& file);
// Puts the file `from` in the place of `to` in one step, so that a reader
// finds either the old `to` whole or the new one whole, and makes the change
// durable: on POSIX a rename and a flush of the directory (passed over where
// the directory cannot be opened or flushed, as for a creation); on Windows
// MoveFileExW with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH. A
// symbolic link in the place of `to` is replaced, its target left as it was.
OsFault replaceFile(const std::string& from, const std::string& to);
// Removes the file; a missing one is no failure.
OsFault removePlainFile(const std::string& path);
// Gives the file just created at `fresh` what a replace keeps of the file at
// `old`, where that is there: on POSIX its permission bits, its group and,
// where the process may set it, its owner (where it may not set the group,
// the group is given no rights); on Windows the DACL of the file
// that `old` leads to, where its volume keeps one, and its hidden, system and
// not-content-indexed attributes, but neither the read-only attribute, with
// which the next replace would fail, nor the owner, which only the restore
// privilege gives away. A missing `old` leaves the new file as it was created,
// without asking the system anything more; `fresh` is a handle of
// openPlainFile's `creating`.
OsFault keepAccessOf(const std::string& old, const OsFile& fresh);

// What stands at a path that a tool is to write, links followed to the end.
enum class PlainKind : uint8_t {
  missing,         // nothing: no file and no link
  regular,         // a regular file, or a link that leads to one
  danglingLink,    // a link that leads to nothing
  other,           // a directory, a device, a pipe or a socket, or a link to one
  descriptorLink,  // a link through a process's open file (/dev/stdout, /proc/self/fd/1)
};
struct PlainFacts {
  PlainKind kind = PlainKind::missing;
  bool isLink = false;    // the path itself is a symbolic link
  FileIdentity identity;  // of the regular file at the end, none for the other kinds
};
// Looks without opening: nothing is created, and a pipe does not block (on
// Windows a file is opened for its attributes alone, which reads nothing and
// bars no one). On Windows a link is a symbolic link or a junction, and a
// name that reaches a device (CON, NUL.TXT, CONOUT$, \\.\pipe\X,
// \\SERVER\pipe\X) is `other`, known by the name alone; there is no
// descriptorLink there, whose consoles and pipes are devices. Wine shows the
// host's links as the files they lead to, and one that leads nowhere as
// missing.
OsFault examinePlainFile(const std::string& path, PlainFacts& facts);
// The name by which the system knows the file at `path`, whether or not it is there, for
// telling two names of one file apart: absolute, "." and ".." applied to the name as written,
// and letter case folded where the system's names ignore it (Windows: GetFullPathNameW's
// name, every letter upper-cased as the system compares names, and no \\?\ before it).
OsFault plainFileKey(const std::string& path, std::string& key);

}  // namespace talmira
