// Names on Windows. The program splits and checks a name itself and asks the
// system only for the current directory (of the process, or of one drive):
// the system's own resolution of a whole name would clamp ".." at the root
// and turn a last component CON into the console. Paths go out in the form
// \\?\C:\..., which the system takes as it stands, so every rule that keeps
// a name from meaning something else is checked here. The tools' own files
// are named as the system names them, and only their keys are made here.
#include "base/ascii_case.h"
#include "platform/files_win32.h"
#include "platform/platform.h"
#include "platform/win32_calls.h"
#include "platform/wtf8_win32.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace talmira {

// The names of devices, which the system finds in every directory: with or
// without an extension, and with blanks before it. COM0, LPT0, the
// superscript digits and the console's own two names are taken as devices
// as well, so that no name ever opens a device.
bool isDeviceName(std::string_view component) {
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN",    "AUX",
                                                            "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : plain) {
    if (sameIgnoringCase(base, device)) return true;
  }
  if (base.size() < 4 || (!sameIgnoringCase(base.substr(0, 3), "COM") &&
                          !sameIgnoringCase(base.substr(0, 3), "LPT"))) {
    return false;
  }
  std::string_view number = base.substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

namespace {

// A component is at most 255 UTF-16 units long on every file system that
// Windows mounts; a \\?\ path at most 32,767.
constexpr size_t longestComponent = 255;
constexpr size_t longestPath = 32767;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

OsFault checkComponent(std::string_view component, size_t& units) {
  std::wstring wide;
  if (component.empty() || !wideFromWtf8(component, wide)) return OsFault::badName;
  for (char c : component) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
      return OsFault::badName;
    }
  }
  if (component.back() == ' ' || component.back() == '.' || isDeviceName(component)) {
    return OsFault::badName;
  }
  if (wide.size() > longestComponent) return OsFault::nameTooLong;
  units = wide.size();
  return OsFault::none;
}

// The text up to the next separator, from `from`.
std::string_view componentAt(std::string_view name, size_t from) {
  size_t end = from;
  while (end < name.size() && !isSeparator(name[end])) ++end;
  return name.substr(from, end - from);
}

// Takes apart a directory that the system gave: C:\A\B, \\SERVER\SHARE\A, or
// either of them in the \\?\ form.
OsFault splitSystemDirectory(std::wstring_view directory, PathStart& start) {
  const std::string text = wtf8FromWide(directory);
  std::string_view rest = text;
  if (rest.starts_with("\\\\?\\UNC\\")) {
    rest.remove_prefix(8);
  } else if (rest.starts_with("\\\\?\\")) {
    rest.remove_prefix(4);
  } else if (rest.starts_with("\\\\")) {
    rest.remove_prefix(2);
  }
  size_t next = 0;
  if (rest.size() >= 2 && rest[1] == ':' && isLetter(rest[0])) {
    start.root = std::string("\\\\?\\") + upperCase(rest[0]) + ":\\";
    next = 2;
  } else {
    const std::string_view server = componentAt(rest, 0);
    if (server.empty() || server.size() + 1 > rest.size()) return OsFault::pathNotFound;
    const std::string_view share = componentAt(rest, server.size() + 1);
    if (share.empty()) return OsFault::pathNotFound;
    start.root = "\\\\?\\UNC\\" + std::string(server) + "\\" + std::string(share) + "\\";
    next = server.size() + 1 + share.size();
  }
  start.components.clear();
  while (next < rest.size()) {
    const std::string_view component = componentAt(rest, next + 1);
    if (!component.empty()) start.components.emplace_back(component);
    next += component.size() + 1;
  }
  return OsFault::none;
}

OsFault currentDirectory(PathStart& start) {
  std::wstring directory(MAX_PATH, L'\0');
  DWORD length =
      win32Calls.getCurrentDirectory(static_cast<DWORD>(directory.size()), directory.data());
  if (length > directory.size()) {
    directory.resize(length);
    length = win32Calls.getCurrentDirectory(static_cast<DWORD>(directory.size()), directory.data());
  }
  if (length == 0 || length > directory.size()) return OsFault::pathNotFound;
  directory.resize(length);
  return splitSystemDirectory(directory, start);
}

// The current directory of one drive; its root when none has been set.
OsFault driveDirectory(char drive, PathStart& start) {
  const wchar_t alone[] = {static_cast<wchar_t>(drive), L':', 0};
  std::wstring directory(MAX_PATH, L'\0');
  DWORD length = win32Calls.getFullPathName(alone, static_cast<DWORD>(directory.size()),
                                            directory.data(), nullptr);
  if (length > directory.size()) {
    directory.resize(length);
    length = win32Calls.getFullPathName(alone, static_cast<DWORD>(directory.size()),
                                        directory.data(), nullptr);
  }
  if (length == 0 || length > directory.size()) return OsFault::deviceUnavailable;
  directory.resize(length);
  return splitSystemDirectory(directory, start);
}

// \\SERVER\SHARE: the first two components are the share's, and ".." never
// climbs above them.
OsFault networkStart(std::string_view name, PathStart& start) {
  const std::string_view server = componentAt(name, 2);
  const size_t shareFrom = 2 + server.size() + 1;
  if (shareFrom > name.size()) return OsFault::badName;
  const std::string_view share = componentAt(name, shareFrom);
  size_t units = 0;
  if (checkComponent(server, units) != OsFault::none ||
      checkComponent(share, units) != OsFault::none) {
    return OsFault::badName;
  }
  start.root = "\\\\?\\UNC\\" + std::string(server) + "\\" + std::string(share) + "\\";
  start.consumed = std::min(shareFrom + share.size() + 1, name.size());
  return OsFault::none;
}

}  // namespace

OsFault pathStart(std::string_view name, PathStart& start) {
  start = PathStart{};
  if (name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1])) {
    return networkStart(name, start);
  }
  if (name.size() >= 2 && name[1] == ':' && isLetter(name[0])) {
    const char drive = upperCase(name[0]);
    // An open on a drive that is not there answers "path not found", so
    // the drive is asked about first.
    const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', 0};
    if (win32Calls.getDriveType(root) == DRIVE_NO_ROOT_DIR) return OsFault::deviceUnavailable;
    if (name.size() >= 3 && isSeparator(name[2])) {
      start.root = std::string("\\\\?\\") + drive + ":\\";
      start.consumed = 3;
      return OsFault::none;
    }
    start.consumed = 2;
    return driveDirectory(drive, start);
  }
  const OsFault fault = currentDirectory(start);
  if (fault != OsFault::none) return fault;
  if (!name.empty() && isSeparator(name[0])) {
    // The root of the current drive (or of the current share).
    start.components.clear();
    start.consumed = 1;
  }
  return fault;
}

OsFault systemPath(const PathStart& start, const std::vector<std::string>& components,
                   std::string& path) {
  std::string result = start.root;
  std::wstring root;
  if (!wideFromWtf8(start.root, root)) return OsFault::badName;
  size_t units = root.size();
  for (size_t i = 0; i < components.size(); ++i) {
    size_t componentUnits = 0;
    const OsFault fault = checkComponent(components[i], componentUnits);
    if (fault != OsFault::none) return fault;
    if (i > 0) {
      result += '\\';
      ++units;
    }
    result += components[i];
    units += componentUnits;
  }
  if (units > longestPath) return OsFault::nameTooLong;
  path = result;
  return OsFault::none;
}

namespace {

constexpr std::string_view literalPrefix = "\\\\?\\";
constexpr std::string_view literalSharePrefix = "\\\\?\\UNC\\";

}  // namespace

std::string shownPath(const std::string& path) {
  const std::string_view name = path;
  if (name.starts_with(literalSharePrefix)) {
    return "\\\\" + std::string(name.substr(literalSharePrefix.size()));
  }
  if (name.starts_with(literalPrefix)) return std::string(name.substr(literalPrefix.size()));
  return path;
}

OsFault fullPathOf(const std::wstring& name, std::wstring& full) {
  std::wstring buffer(MAX_PATH, L'\0');
  // A name too long for the buffer is answered with the length that it needs; a second try
  // that needs more still meets a current directory changed meanwhile.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = win32Calls.getFullPathName(name.c_str(), static_cast<DWORD>(buffer.size()),
                                                    buffer.data(), nullptr);
    if (length == 0) return faultOf(GetLastError());
    if (length < buffer.size()) {
      buffer.resize(length);
      full = std::move(buffer);
      return OsFault::none;
    }
    buffer.resize(length);
  }
  return OsFault::nameTooLong;
}

// Letter case folded as the system compares names: every letter upper-cased, beyond ASCII too.
OsFault plainFileKey(const std::string& path, std::string& key) {
  std::wstring wide;
  if (!wideFromWtf8(path, wide)) return OsFault::badName;
  std::wstring full;
  const OsFault fault = fullPathOf(wide, full);
  if (fault != OsFault::none) return fault;
  std::wstring folded(full.size(), L'\0');
  if (!full.empty() &&
      win32Calls.lcMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.data(),
                               static_cast<int>(full.size()), folded.data(),
                               static_cast<int>(folded.size()), nullptr, nullptr, 0) == 0) {
    return faultOf(GetLastError());
  }
  key = shownPath(wtf8FromWide(folded));
  return OsFault::none;
}

}  // namespace talmira
