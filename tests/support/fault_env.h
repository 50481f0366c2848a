// Running a program with the fault interposer (talmira_faults) preloaded:
// the environment that sets it up, and the reading of its call log.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace talmira::test {

// One injected fault: the nth call of `kind` (open, pread, pwrite,
// ftruncate, fdatasync, close, lock, rename; read and write count as pread and
// pwrite, fsync as fdatasync, fopen as open, fclose as close, and an fcntl
// that sets a lock as lock) fails with `error`
// (a name such as "ENOSPC", or a number). Modes: "once"; "persistent" (that
// call and all later ones of the kind; EINTR is always once); "kill" (the
// call is made, then the process dies by SIGKILL); "short" (a pread or pwrite
// moves half the bytes).
struct FaultSpec {
  std::string kind{};
  int nth = 1;
  std::string error = "EIO";
  std::string mode = "once";
};

// The environment changes for a run under the interposer at libraryPath:
// calls on watchedDir (absolute) itself and on the files below it are
// counted, logged to logPath when it is not empty, and `fault` is injected
// when given. Every setting of the interposer is set or unset, so nothing
// leaks in from the caller's environment. LD_PRELOAD is set to the library
// alone.
//
// Every open of a path in `refusedPaths` (absolute) fails with EACCES,
// watched or not, and is not counted.
//
// ASAN_OPTIONS gets verify_asan_link_order=0 appended to the caller's
// options: a program built with AddressSanitizer refuses to start when
// another library is preloaded before the sanitizer's runtime.
std::vector<EnvChange> faultEnvironment(const std::string& libraryPath,
                                        const std::string& watchedDir, const std::string& logPath,
                                        const std::optional<FaultSpec>& fault = std::nullopt,
                                        const std::vector<std::string>& refusedPaths = {});

// One counted call, as logged: "<kind> <ordinal> <path>", or for an open
// "open <ordinal> <access> <path>".
struct FaultLogEntry {
  std::string kind;
  int ordinal = 0;
  std::string path;
  std::string access{};  // what an open asks for: "rdonly", "wronly" or "rdwr"; else empty

  bool operator==(const FaultLogEntry&) const = default;
};

// The entries of a log in order; none when the file does not exist (no
// call was counted). Throws std::runtime_error on a malformed line.
std::vector<FaultLogEntry> readFaultLog(const std::string& logPath);

}  // namespace talmira::test
