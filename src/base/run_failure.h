// The one way a run stops early: a RunFailure carrying a fixed English text,
// thrown where the step fails and caught only by the run sequence, which
// reports it with the place of the step and ends the run.
#pragma once

#include <string>

namespace talmira {

struct RunFailure {
  const char* message;
  // A failed file call also names its file, as the system names it, and the
  // system's reason in its own words, for the tools to say; talmira reports
  // the message alone.
  std::string path{};
  const char* reason = nullptr;
};

// Throwing allocates the exception, so a run sets memory aside for that
// before its first step: raising a failure gives the reserve back first, and
// so does an allocation that finds no memory, which then throws
// std::bad_alloc. Neither throw can then be the one that finds no memory.
[[noreturn]] void raiseFailure(const char* message);
[[noreturn]] void raiseFailure(const char* message, std::string path, const char* reason);
// False when not even the reserve can be had.
bool reserveFailureMemory();
// Ends the reserve's use at the end of a run: gives it back if still held
// and puts back the allocation handler that was there before.
void releaseFailureMemory();

// The failure texts, as the report shows them.
namespace failure {
inline constexpr char illegalFunctionCall[] = "Illegal function call";
inline constexpr char overflow[] = "Overflow";
inline constexpr char outOfMemory[] = "Out of memory";
inline constexpr char badRecordNumber[] = "Bad record number";
inline constexpr char diskFull[] = "Disk full";
inline constexpr char badFileNameOrNumber[] = "Bad file name or number";
inline constexpr char fileAlreadyOpen[] = "File already open";
inline constexpr char badFileName[] = "Bad file name";
inline constexpr char badFileMode[] = "Bad file mode";
inline constexpr char pathNotFound[] = "Path not found";
inline constexpr char fileNotFound[] = "File not found";
inline constexpr char tooManyFiles[] = "Too many files";
inline constexpr char permissionDenied[] = "Permission denied";
inline constexpr char pathFileAccessError[] = "Path/File access error";
inline constexpr char deviceUnavailable[] = "Device unavailable";
inline constexpr char diskNotReady[] = "Disk not ready";
inline constexpr char diskMediaError[] = "Disk-media error";
inline constexpr char deviceIoError[] = "Device I/O error";
inline constexpr char deviceFault[] = "Device fault";
}  // namespace failure

}  // namespace talmira
