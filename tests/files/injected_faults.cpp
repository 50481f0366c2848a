/*
 * Keeps one armed fault, a call count per kind and one refused name, all shared by the wrappers;
 * arming a fault restarts the counts but leaves the refused name.
 */
#include "injected_faults.h"

namespace talmira::test {

namespace {

InjectedFault armed;
int counts[7];
std::string refusedName;

}  // namespace

void injectFault(const InjectedFault& fault) {
  armed = fault;
  for (int& count : counts) count = 0;
}

int callsMade(CallKind kind) { return counts[static_cast<int>(kind)]; }

int errorOfNextCall(CallKind kind) {
  int made = ++counts[static_cast<int>(kind)];
  if (armed.nth == 0 || armed.kind != kind) return 0;
  // With nth 2, the first call passes and the second fails; later ones fail only when persistent.
  return made == armed.nth || (armed.persistent && made > armed.nth) ? armed.error : 0;
}

void refuseWritesTo(const std::string& name) { refusedName = name; }

bool writesRefused(const std::string& path) {
  const size_t size = refusedName.size();
  if (size == 0 || path.size() <= size) return false;
  const char separator = path[path.size() - size - 1];
  return (separator == '/' || separator == '\\') &&
         path.compare(path.size() - size, size, refusedName) == 0;
}

}  // namespace talmira::test
