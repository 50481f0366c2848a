/*
 * Builds the expected failure report text and cuts the reported line out of a run's captured
 * output.
 */
#include "support/failure_report.h"

namespace talmira::test {

std::string failureReport(const std::string& message, const std::string& place) {
  return "\r\n" + message + " in module TALMIRA  at address " + place + "\r\n";
}

std::string lastReport(const RunResult& result) {
  if (result.out.size() < 4) return "";
  // Searching from size - 3 passes over the closing break: in the 7 bytes CR LF abc CR LF it finds
  // 0 and returns abc.
  size_t start = result.out.rfind("\r\n", result.out.size() - 3);
  return start == std::string::npos ? ""
                                    : result.out.substr(start + 2, result.out.size() - start - 4);
}

}  // namespace talmira::test
