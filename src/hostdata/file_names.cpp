// Names are taken relative to the working directory unless they begin with
// a separator; '\' and '/' both separate components, "." is dropped and ".."
// removes the component before it. There are no drives on this system: a
// letter and a colon name a drive that does not exist.
#include "hostdata/file_names.h"

#include "base/run_failure.h"
#include "platform/platform.h"

#include <cstring>

namespace talmira {

namespace {

constexpr size_t longestComponent = 255;
constexpr size_t longestPath = 4095;

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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

void refuseDeviceNames(std::string_view name) {
  if (name.size() >= 5 && name[4] == ':') {
    char word[5] = {upperCase(name[0]), upperCase(name[1]), upperCase(name[2]), upperCase(name[3]),
                    0};
    for (const DeviceWord& device : deviceWords) {
      if (std::strcmp(word, device.word) == 0) raiseFailure(device.message);
    }
  }
  char first = upperCase(name[0]);
  if (name.size() >= 2 && name[1] == ':' && first >= 'A' && first <= 'Z') {
    raiseFailure(failure::deviceUnavailable);
  }
}

}  // namespace

NormalizedName normalizeFileName(std::string_view name) {
  if (name.empty()) raiseFailure(failure::badFileNameOrNumber);
  refuseDeviceNames(name);

  std::string path;
  if (!isSeparator(name[0])) {
    // A working directory that is gone cannot hold the file; one too deep
    // to name makes every name in it too long.
    OsFault fault = workingDirectory(path);
    if (fault == OsFault::nameTooLong) raiseFailure(failure::badFileName);
    if (fault != OsFault::none) raiseFailure(failure::pathNotFound);
    if (path == "/") path.clear();
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    std::string_view component = name.substr(start, end - start);
    if (component == "..") {
      if (path.empty()) raiseFailure(failure::badFileName);
      path.erase(path.rfind('/'));
    } else if (!component.empty() && component != ".") {
      if (component.size() > longestComponent) raiseFailure(failure::badFileName);
      path += '/';
      path += component;
    }
    start = end + 1;
  }
  if (path.empty()) path.push_back('/');
  if (path.size() > longestPath) raiseFailure(failure::badFileName);

  NormalizedName normalized{path, path};
  for (char& c : normalized.key) c = upperCase(c);
  return normalized;
}

}  // namespace talmira
