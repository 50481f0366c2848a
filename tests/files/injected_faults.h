// Faults put into the system calls beneath the file layer, the same on each
// system: the calls by their POSIX names (on Windows CreateFileW, ReadFile,
// WriteFile, SetEndOfFile, FlushFileBuffers, CloseHandle and LockFileEx; the
// lock is fcntl on POSIX). Each system's fixture defines them over its table
// of calls.
#pragma once

namespace talmira::test {

enum class CallKind { open, pread, pwrite, ftruncate, fdatasync, close, lock };

// Fails the nth call of a kind, counted from the moment the fault is put
// in, with `error`, an error code of the system; persistent faults fail
// every later call of the kind too.
struct InjectedFault {
  CallKind kind = CallKind::open;
  int nth = 0;
  int error = 0;
  bool persistent = false;
};

void injectFault(const InjectedFault& fault);
// The calls of a kind made since the last fault was put in (or the start).
int callsMade(CallKind kind);

}  // namespace talmira::test
