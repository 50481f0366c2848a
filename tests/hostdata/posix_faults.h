// Faults put into the POSIX calls beneath the file layer, for the tests that
// only the POSIX half can run: what each errno gives, interrupted calls,
// devices, and the calls a step makes.
#pragma once

#include "file_layer_fixture.h"
#include "platform/posix_calls.h"

namespace talmira::test {

enum class CallKind { open, pread, pwrite, ftruncate, fdatasync, close };

// Fails the nth call of a kind, counted from the moment the fault is put
// in, with `error`; persistent faults fail every later call of the kind too.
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
