// Names on POSIX systems: one root, no drives, relative names under the
// working directory, and the limits of Linux: 255 bytes for a component and
// 4095 for a whole path. Any other byte may stand in a name.
#include "platform/names_posix.h"
#include "base/ascii_case.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"

#include <cerrno>
#include <climits>
#include <utility>

namespace talmira {

namespace {

constexpr size_t longestComponent = 255;
constexpr size_t longestPath = 4095;

// The working directory, asked for at the first relative name of a run.
struct WorkingDirectory {
  // Set even when the lookup fails, so the fault is kept and given again for later relative names
  // until forgetWorkingDirectory.
  bool known = false;
  OsFault fault = OsFault::none;
  std::vector<std::string> components;
};
WorkingDirectory working;

void learnWorkingDirectory() {
  working.known = true;
  char buffer[PATH_MAX];
  if (posixCalls.getcwd(buffer, sizeof buffer) == nullptr) {
    working.fault = faultOf(errno, PosixCall::workingDirectory);
    return;
  }
  std::string_view path = buffer;
  // Starts past the leading slash: "/home/ann" gives "home" and "ann", while "/" alone never
  // enters the loop and leaves no components.
  size_t start = 1;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    working.components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

void forgetWorkingDirectory() { working = {}; }

OsFault pathStart(std::string_view name, PathStart& start) {
  start = {"/", {}, 0};
  // Tested before anything else, so "C:x" is refused here and never taken as a relative name.
  if (name.size() >= 2 && name[1] == ':' && isLetter(name[0])) return OsFault::deviceUnavailable;
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return OsFault::none;
  if (!working.known) learnWorkingDirectory();
  start.components = working.components;
  // After a failed lookup the components are empty, so the caller must heed the fault or the name
  // would land under the root.
  return working.fault;
}

OsFault systemPath(const PathStart& start, const std::vector<std::string>& components,
                   std::string& path) {
  path = start.root;
  for (const std::string& component : components) {
    if (component.size() > longestComponent) return OsFault::nameTooLong;
    // The root "/" already ends in a slash: "a" and "b" give "/a", then "/a/b".
    if (path.size() > 1) path += '/';
    path += component;
  }
  // Counts bytes without the terminating null; `path` has been overwritten even when the fault is
  // returned.
  return path.size() > longestPath ? OsFault::nameTooLong : OsFault::none;
}

std::string shownPath(const std::string& path) { return path; }

// Works on the text alone and follows no link: with "/home/ann" as working directory, "../x" gives
// "/home/x". `key` is left untouched on a fault.
OsFault plainFileKey(const std::string& path, std::string& key) {
  std::vector<std::string> components;
  if (path.empty() || path[0] != '/') {
    if (!working.known) learnWorkingDirectory();
    if (working.fault != OsFault::none) return working.fault;
    components = working.components;
  }
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component = std::string_view(path).substr(start, end - start);
    if (component == "..") {
      // At the root ".." has nothing to drop and is ignored, so "/../a" gives "/a".
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.emplace_back(component);
    }
    start = end + 1;
  }
  std::string joined;
  for (const std::string& component : components) {
    joined += '/';
    joined += component;
  }
  // Names such as "/" or "/a/.." leave no components, and their key is the root itself.
  if (joined.empty()) joined.push_back('/');
  key = std::move(joined);
  return OsFault::none;
}

}  // namespace talmira
