// Faults put into the system calls beneath the file layer, the same on each
// system: the calls by their POSIX names (on Windows CreateFileW, ReadFile,
// WriteFile, SetEndOfFile, FlushFileBuffers, CloseHandle and LockFileEx; the
// lock is fcntl on POSIX). The counting is the same on every system
// (injected_faults.cpp); each system's fixture puts wrappers that ask it into
// its table of calls.
#pragma once

#include <string>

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

// For the wrappers: counts a call of the kind and gives the error code it is
// to fail with, or 0 when it is to go through.
int errorOfNextCall(CallKind kind);
// Opens for writing of the file of that name in any folder are refused, as
// the system refuses them for a file that the user may only read; "" refuses
// none.
void refuseWritesTo(const std::string& name);
bool writesRefused(const std::string& path);

// Each system's table of calls with its wrappers in place, and the real
// calls again.
void putFaultyCalls();
void putRealCalls();

}  // namespace talmira::test
