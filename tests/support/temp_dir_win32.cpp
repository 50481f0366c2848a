// Test fixtures on disk, on Windows: paths are UTF-8 and reach the system
// through the W functions; a mode without the owner's write bit is the
// read-only attribute.
#include "support/temp_dir.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "support/wide_text.h"

namespace talmira::test {

namespace {

// The error code is read here, so a caller that closes a handle first must put the code back.
[[noreturn]] void failOn(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": error " + std::to_string(GetLastError()));
}

// Full sharing lets other handles read, write, rename or delete the file while this one is open.
// The caller checks for INVALID_HANDLE_VALUE and closes the handle.
HANDLE openWhole(const std::string& path, DWORD access, DWORD disposition) {
  return CreateFileW(wideText(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(wideText(directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) failOn("cannot list", directory);
  // FindFirstFileW has already delivered the first entry, so the body runs before the search moves
  // on.
  do {
    const std::string name = narrowText(found.cFileName);
    // These two entries would send removeTree back into the same folder or up to its parent.
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

}  // namespace

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // On success the length excludes the terminating null; a larger value is the size the buffer
  // would have needed.
  if (length == 0 || length > MAX_PATH) failOn("cannot find", "the temporary folder");
  std::string folder = narrowText(std::wstring(base, length));
  // Paths are compared as text in the tests: no doubled separator in them.
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // The process id separates programs running at once, the tick count separates runs that reuse an
  // id, and the attempt separates folders made within one tick: after 1234-5000-0 comes
  // 1234-5000-1.
  for (unsigned attempt = 0;; ++attempt) {
    const std::string candidate = folder + "\\talmira-test-" +
                                  std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount()) + "-" + std::to_string(attempt);
    if (CreateDirectoryW(wideText(candidate).c_str(), nullptr)) {
      path = candidate;
      return;
    }
    // Only a name already taken is worth another try; other errors would repeat. The 1001st
    // failure ends the search.
    if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 1000)
      failOn("cannot create", candidate);
  }
}

TempDir::~TempDir() {
  try {
    removeTree(path);
  } catch (const std::exception&) {
    // A destructor must not throw; a leftover folder in the temporary folder is harmless.
  }
}

// Forward slashes are turned, so a test can name "a/b" the same way on both systems.
std::string TempDir::at(const std::string& name) const {
  std::string inside = name;
  for (char& c : inside) {
    if (c == '/') c = '\\';
  }
  return path + "\\" + inside;
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS empties an existing file. A read-only one fails here until changeMode makes it
  // writable.
  HANDLE file = openWhole(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) failOn("cannot create", path);
  size_t written = 0;
  while (written < bytes.size()) {
    DWORD done = 0;
    // WriteFile counts in 32 bits, so larger data goes in pieces of at most 1 MiB: 2500000 bytes
    // take two full pieces and one of 402848.
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1 << 20));
    // A successful write of nothing counts as a failure, or the loop would never end.
    if (!WriteFile(file, bytes.data() + written, wanted, &done, nullptr) || done == 0) {
      // CloseHandle may change the last error, which failOn reads.
      const DWORD error = GetLastError();
      CloseHandle(file);
      SetLastError(error);
      failOn("cannot write", path);
    }
    written += done;
  }
  if (!CloseHandle(file)) failOn("cannot close", path);
}

std::string readFileBytes(const std::string& path) {
  HANDLE file = openWhole(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) failOn("cannot open", path);
  std::string bytes;
  char buffer[65536];
  while (true) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      SetLastError(error);
      failOn("cannot read", path);
    }
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return bytes;
}

bool fileExists(const std::string& path) {
  return GetFileAttributesW(wideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int64_t fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // Any failure gives -1, not only a missing file.
  if (!GetFileAttributesExW(wideText(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                              data.nFileSizeLow);
}

// The mode has no effect; a new folder inherits its access rights from its parent.
void makeDirectory(const std::string& path, mode_t mode) {
  (void)mode;
  if (!CreateDirectoryW(wideText(path).c_str(), nullptr)) failOn("cannot create directory", path);
}

void changeMode(const std::string& path, mode_t mode) {
  const std::wstring name = wideText(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) failOn("cannot look at", path);
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is dropped here and put back below when
  // nothing else is left.
  attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NORMAL);
  // Only the owner's write bit counts: 0444 makes the file read-only, 0644 makes it writable.
  if ((mode & 0200) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (!SetFileAttributesW(name.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes)) {
    failOn("cannot change the mode of", path);
  }
}

void removeTree(const std::string& path) {
  const std::wstring name = wideText(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // Nothing to remove is a success, whether the entry or a folder above it is missing.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    failOn("cannot look at", path);
  }
  // A read-only entry cannot be removed until it is writable again.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(name.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  // A junction or a link to a folder is not entered, as that would delete the contents of its
  // target.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    for (const std::string& entry : entriesOf(path)) removeTree(path + "\\" + entry);
    if (!RemoveDirectoryW(name.c_str())) failOn("cannot remove", path);
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // Removes the link itself and leaves its target alone.
    if (!RemoveDirectoryW(name.c_str())) failOn("cannot remove", path);
  } else if (!DeleteFileW(name.c_str())) {
    failOn("cannot remove", path);
  }
}

}  // namespace talmira::test
