// The program's rounded square root against the bit-by-bit one for every
// value from 0 to 2^31 - 1. About a minute; run by `make check-sqrt`.
#include "bitwise_root.h"
#include "scoring/ring_scoring.h"

#include <cstdint>
#include <cstdio>

int main() {
  for (int64_t n = 0; n <= INT32_MAX; ++n) {
    auto value = static_cast<int32_t>(n);
    if (talmira::roundedSquareRoot(value) != talmira::test::bitwiseRoundedRoot(value)) {
      std::printf("check-sqrt: wrong root of %lld\n", static_cast<long long>(n));
      return 1;
    }
  }
  std::printf("check-sqrt: every root from 0 to 2147483647 is exact\n");
  return 0;
}
