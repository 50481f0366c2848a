/*
 * Prepares the environment of a child that runs with a preloaded library, and parses the log named
 * there. faultEnvironment only builds a list of changes, which take effect when a child is started
 * with them. readFaultLog turns the log's text into entries in file order and throws on the first
 * malformed line.
 */
#include "support/fault_env.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "support/temp_dir.h"

namespace talmira::test {

namespace {

// With nullopt the variable is unset in the child, so a value inherited from the parent does not
// survive.
std::optional<std::string> unlessEmpty(const std::string& value) {
  return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace

std::vector<EnvChange> faultEnvironment(const std::string& libraryPath,
                                        const std::string& watchedDir, const std::string& logPath,
                                        const std::optional<FaultSpec>& fault,
                                        const std::vector<std::string>& refusedPaths) {
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  std::string sanitizer =
      asanOptions != nullptr && asanOptions[0] != '\0' ? std::string(asanOptions) + ":" : "";
  // AddressSanitizer otherwise stops at startup when a preloaded library comes before its runtime.
  // Options already set are kept in front: a=1 becomes a=1:verify_asan_link_order=0.
  sanitizer += "verify_asan_link_order=0";
  std::string refused;
  for (const std::string& path : refusedPaths) {
    if (!refused.empty()) refused += ':';
    refused += path;
  }
  std::vector<EnvChange> changes{
      {"LD_PRELOAD", libraryPath},
      {"ASAN_OPTIONS", sanitizer},
      {"TALMIRA_FAULT_DIR", watchedDir},
      {"TALMIRA_FAULT_LOG", unlessEmpty(logPath)},
      {"TALMIRA_FAULT_REFUSE", unlessEmpty(refused)},
  };
  if (fault) {
    changes.push_back({"TALMIRA_FAULT_KIND", fault->kind});
    changes.push_back({"TALMIRA_FAULT_NTH", std::to_string(fault->nth)});
    changes.push_back({"TALMIRA_FAULT_ERRNO", fault->error});
    changes.push_back({"TALMIRA_FAULT_MODE", fault->mode});
  } else {
    // Without a fault all four are unset, so that none set for the test process reaches the child.
    for (const char* name :
         {"TALMIRA_FAULT_KIND", "TALMIRA_FAULT_NTH", "TALMIRA_FAULT_ERRNO", "TALMIRA_FAULT_MODE"}) {
      changes.push_back({name, std::nullopt});
    }
  }
  return changes;
}

std::vector<FaultLogEntry> readFaultLog(const std::string& logPath) {
  std::vector<FaultLogEntry> entries;
  if (!fileExists(logPath)) return entries;
  const std::string text = readFileBytes(logPath);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t firstBlank = line.find(' ');
    const size_t secondBlank =
        firstBlank == std::string::npos ? firstBlank : line.find(' ', firstBlank + 1);
    // A last line without its newline is rejected too; past this check end is a real position, so
    // end + 1 below moves forward.
    if (end == std::string::npos || secondBlank == std::string::npos) {
      throw std::runtime_error("malformed fault log line in " + logPath + ": " + line);
    }
    const std::string ordinal = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    if (ordinal.empty() || ordinal.find_first_not_of("0123456789") != std::string::npos) {
      throw std::runtime_error("malformed fault log line in " + logPath + ": " + line);
    }
    // Only the first two blanks split the line, so a path may hold blanks: "open 3 r /a b" gives
    // open, 3 and "r /a b", which the open case splits into r and "/a b".
    FaultLogEntry entry{line.substr(0, firstBlank), std::stoi(ordinal),
                        line.substr(secondBlank + 1)};
    if (entry.kind == "open") {
      const size_t blank = entry.path.find(' ');
      if (blank == std::string::npos) {
        throw std::runtime_error("malformed fault log line in " + logPath + ": " + line);
      }
      entry.access = entry.path.substr(0, blank);
      entry.path.erase(0, blank + 1);
    }
    entries.push_back(std::move(entry));
    start = end + 1;
  }
  return entries;
}

}  // namespace talmira::test
