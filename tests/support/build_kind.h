// Which build the programs under test come from. The tests and the programs
// are built alike, so the test's own build says it.
#pragma once

namespace talmira::test {

// Built with AddressSanitizer and UBSan: a run costs several times as long,
// so the longest tables take a share of their cases, and the sanitizer's
// shadow memory leaves no room for a limit on the address space or for a
// start with too few descriptors.
inline constexpr bool sanitizedBuild = TALMIRA_SANITIZED != 0;

}  // namespace talmira::test
