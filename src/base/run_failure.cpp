#include "base/run_failure.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace talmira {

namespace {

// Larger than the allocator keeps for reuse at one size only, so that once
// given back it serves a request of any size, the exception's included.
constexpr size_t reserveSize = 4096;

void* reserve = nullptr;
std::new_handler previousHandler = nullptr;

void giveBackReserve() {
  std::free(reserve);
  reserve = nullptr;
}

[[noreturn]] void failAllocation() {
  giveBackReserve();
  throw std::bad_alloc();
}

}  // namespace

void raiseFailure(const char* message) {
  giveBackReserve();
  throw RunFailure{message};
}

void raiseFailure(const char* message, std::string path, const char* reason) {
  giveBackReserve();
  throw RunFailure{message, std::move(path), reason};
}

bool reserveFailureMemory() {
  reserve = std::malloc(reserveSize);
  if (reserve == nullptr) return false;
  previousHandler = std::set_new_handler(failAllocation);
  return true;
}

void releaseFailureMemory() {
  std::set_new_handler(previousHandler);
  giveBackReserve();
}

}  // namespace talmira
