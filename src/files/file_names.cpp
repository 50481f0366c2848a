// '\' and '/' both separate the components of a name; "." is dropped and ".."
// removes the component before it, as written. Where a name is rooted and
// what the system forbids in it is the platform's part.
#include "files/file_names.h"

#include "base/ascii_case.h"
#include "base/run_failure.h"
#include "files/file_faults.h"
#include "platform/platform.h"

#include <cstring>
#include <vector>

namespace talmira {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

struct DeviceWord {
  char word[5];
  const char* message;
};

// Devices such as the keyboard or a printer cannot take the transfers of a
// data file, so naming one fails the open.
constexpr DeviceWord deviceWords[] = {
    {"KYBD", failure::badFileMode},       {"SCRN", failure::badFileMode},
    {"CONS", failure::badFileMode},       {"LPT1", failure::badFileMode},
    {"LPT2", failure::badFileMode},       {"LPT3", failure::badFileMode},
    {"COM1", failure::badFileName},       {"COM2", failure::badFileName},
    {"PIPE", failure::deviceUnavailable},
};

void refuseDeviceWords(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return;
  char word[5] = {upperCase(name[0]), upperCase(name[1]), upperCase(name[2]), upperCase(name[3]),
                  0};
  for (const DeviceWord& device : deviceWords) {
    if (std::strcmp(word, device.word) == 0) raiseFailure(device.message);
  }
}

}  // namespace

NormalizedName normalizeFileName(std::string_view name) {
  if (name.empty()) raiseFailure(failure::badFileNameOrNumber);
  refuseDeviceWords(name);

  PathStart start;
  OsFault fault = pathStart(name, start);
  if (fault != OsFault::none) raiseFailure(failureMessage(FileStep::naming, fault));
  std::vector<std::string> components = start.components;
  size_t begin = start.consumed;
  while (begin <= name.size()) {
    size_t end = begin;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    std::string_view component = name.substr(begin, end - begin);
    if (component == "..") {
      if (components.empty()) raiseFailure(failure::badFileName);
      components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.emplace_back(component);
    }
    begin = end + 1;
  }

  NormalizedName normalized;
  fault = systemPath(start, components, normalized.path);
  if (fault != OsFault::none) raiseFailure(failureMessage(FileStep::naming, fault));
  normalized.key = upperCased(normalized.path);
  return normalized;
}

}  // namespace talmira
