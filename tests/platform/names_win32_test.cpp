// The Windows rules for names: where a name is rooted (drives, the current
// directory of a drive, network shares) and which components the system
// must never be given. The system is asked only through the Win32Calls
// table, which these tests fill with a machine of their own: a current
// directory C:\HOST\GAME, drive D: at D:\GAMES, no drive Q:.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_calls.h"

namespace talmira {
namespace {

// Three entries of win32Calls are replaced by fakes that answer from the two directories here and
// from the drive letter alone. The tests then follow a name through its two steps. pathStart finds
// the root, the directories to start from and how many characters of the name the root used up;
// systemPath checks each component and joins them below a root. currentDirectory is changed by a
// test while it runs, so SetUp sets it anew each time.
const wchar_t* currentDirectory = L"C:\\HOST\\GAME";
const wchar_t* driveDDirectory = L"D:\\GAMES";

DWORD WINAPI fakeCurrentDirectory(DWORD length, LPWSTR buffer) {
  const size_t size = std::wcslen(currentDirectory);
  // Keeps the Win32 rule for buffers: one that is too small gets the size needed with the closing
  // null, otherwise the length without it is returned. C:\HOST\GAME has 12 units, so a length of
  // 12 returns 13, and 13 returns 12.
  if (length <= size) return static_cast<DWORD>(size + 1);
  std::wcscpy(buffer, currentDirectory);
  return static_cast<DWORD>(size);
}

DWORD WINAPI fakeFullPathName(LPCWSTR name, DWORD length, LPWSTR buffer, LPWSTR* last) {
  if (last != nullptr) *last = nullptr;
  // Only a drive alone may be asked for.
  if (std::wcslen(name) != 2 || name[1] != L':') return 0;
  // The comparison is with capital letters, so a drive must be asked for in upper case to get its
  // directory. A letter other than C and D has no directory of its own and answers with its root,
  // E: giving E:\.
  std::wstring answer = name[0] == L'D'   ? driveDDirectory
                        : name[0] == L'C' ? currentDirectory
                                          : std::wstring(1, name[0]) + L":\\";
  if (length <= answer.size()) return static_cast<DWORD>(answer.size() + 1);
  std::wcscpy(buffer, answer.c_str());
  return static_cast<DWORD>(answer.size());
}

UINT WINAPI fakeDriveType(LPCWSTR root) {
  // Only the first letter counts: Q is the missing drive, any other is a fixed disk.
  return root[0] == L'Q' ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
}

class WindowsNames : public testing::Test {
 protected:
  void SetUp() override {
    currentDirectory = L"C:\\HOST\\GAME";
    win32Calls.getCurrentDirectory = fakeCurrentDirectory;
    win32Calls.getFullPathName = fakeFullPathName;
    win32Calls.getDriveType = fakeDriveType;
  }
  void TearDown() override { win32Calls = realWin32Calls; }
};

// The last three fields are compared only when fault is none; in rows with a fault they are
// fillers.
struct StartCase {
  const char* name;
  const wchar_t* current;
  OsFault fault;
  const char* root;
  // The directories to start from below the root, without the name's own parts: D:GAME starts in
  // GAMES, D:\GAME in none.
  std::vector<std::string> components;
  // Characters of the name that the root used up, separators included. In \\SERVER\SHARE\DIR these
  // are 2 + 6 + 1 + 5 + 1 = 15, so DIR is what remains. A relative name uses up none.
  size_t consumed;
};

TEST_F(WindowsNames, StartWhereTheNameIsRooted) {
  const StartCase cases[] = {
      {"RACE.NM", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\C:\\", {"HOST", "GAME"}, 0},
      {".\\RACE.NM", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\C:\\", {"HOST", "GAME"}, 0},
      {"\\GAMES\\X", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\C:\\", {}, 1},
      {"/GAMES", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\C:\\", {}, 1},
      {"D:GAME", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\D:\\", {"GAMES"}, 2},
      {"D:", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\D:\\", {"GAMES"}, 2},
      {"C:X", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\C:\\", {"HOST", "GAME"}, 2},
      {"E:X", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\E:\\", {}, 2},
      {"D:\\GAME", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\D:\\", {}, 3},
      {"d:/game", L"C:\\HOST\\GAME", OsFault::none, "\\\\?\\D:\\", {}, 3},
      {"Q:\\NOWHERE", L"C:\\HOST\\GAME", OsFault::deviceUnavailable, "", {}, 0},
      {"Q:NOWHERE", L"C:\\HOST\\GAME", OsFault::deviceUnavailable, "", {}, 0},
      {"\\\\SERVER\\SHARE\\DIR", L"C:\\HOST", OsFault::none, "\\\\?\\UNC\\SERVER\\SHARE\\", {}, 15},
      {"//srv/sh", L"C:\\HOST", OsFault::none, "\\\\?\\UNC\\srv\\sh\\", {}, 8},
      {"\\\\SERVER", L"C:\\HOST", OsFault::badName, "", {}, 0},
      {"\\\\SERVER\\", L"C:\\HOST", OsFault::badName, "", {}, 0},
      {"\\\\\\SHARE", L"C:\\HOST", OsFault::badName, "", {}, 0},
      // The system's own prefixes are no way around the rules.
      {"\\\\?\\C:\\X", L"C:\\HOST", OsFault::badName, "", {}, 0},
      {"\\\\.\\PIPE\\X", L"C:\\HOST", OsFault::badName, "", {}, 0},
      {"X", L"\\\\SRV\\SH\\A", OsFault::none, "\\\\?\\UNC\\SRV\\SH\\", {"A"}, 0},
      {"\\X", L"\\\\SRV\\SH\\A", OsFault::none, "\\\\?\\UNC\\SRV\\SH\\", {}, 1},
      {"X", L"\\\\?\\C:\\LONG", OsFault::none, "\\\\?\\C:\\", {"LONG"}, 0},
      {"X", L"\\\\?\\UNC\\SRV\\SH", OsFault::none, "\\\\?\\UNC\\SRV\\SH\\", {}, 0},
      {"X", L"C:\\", OsFault::none, "\\\\?\\C:\\", {}, 0},
      {"1:X", L"C:\\HOST", OsFault::none, "\\\\?\\C:\\", {"HOST"}, 0},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fakes read this variable when they are called, so it has to be set before pathStart
    // runs.
    currentDirectory = c.current;
    PathStart start;
    EXPECT_EQ(pathStart(c.name, start), c.fault);
    if (c.fault != OsFault::none) continue;
    EXPECT_EQ(start.root, c.root);
    EXPECT_EQ(start.components, c.components);
    EXPECT_EQ(start.consumed, c.consumed);
  }
}

TEST_F(WindowsNames, DriveRootsAreAskedOfTheSystemByRootAlone) {
  // Static because the lambda must turn into a plain function pointer for the table, and so cannot
  // capture a local variable.
  static std::wstring asked;
  win32Calls.getDriveType = [](LPCWSTR root) -> UINT {
    asked = root;
    return DRIVE_REMOTE;
  };
  PathStart start;
  EXPECT_EQ(pathStart("m:\\GAME", start), OsFault::none);
  // The letter is raised to upper case and the rest of the name is left out of the question.
  EXPECT_EQ(asked, L"M:\\");
}

std::string pathOf(const std::vector<std::string>& components, OsFault* fault = nullptr) {
  PathStart start;
  start.root = "\\\\?\\C:\\";
  // On success this text must have been replaced; were it kept or appended to, the comparisons
  // would show it.
  std::string path = "untouched";
  const OsFault got = systemPath(start, components, path);
  if (fault != nullptr) *fault = got;
  return got == OsFault::none ? path : std::string();
}

TEST_F(WindowsNames, ComponentsJoinUnderTheRoot) {
  EXPECT_EQ(pathOf({"GAMES", "race.nm"}), "\\\\?\\C:\\GAMES\\race.nm");
  EXPECT_EQ(pathOf({}), "\\\\?\\C:\\");
  PathStart share;
  share.root = "\\\\?\\UNC\\SRV\\SH\\";
  std::string path;
  EXPECT_EQ(systemPath(share, {"A"}, path), OsFault::none);
  EXPECT_EQ(path, "\\\\?\\UNC\\SRV\\SH\\A");
}

TEST_F(WindowsNames, ComponentsTheSystemForbidsAreBadNames) {
  // In order: reserved and control characters, a dot or space at the end, the dot names, device
  // names in any case and with any extension, then broken UTF-8. COM and LPT count with
  // superscript digits as well, as in COM\xC2\xB9.
  const char* refused[] = {
      "A<B",
      "A>B",
      "A:B",
      "A\"B",
      "A|B",
      "A?B",
      "A*B",
      "A\x01"
      "B",
      "A\x1F",
      "A\x0D",
      "NAME.",
      "NAME ",
      "..",
      ".",
      "CON",
      "con",
      "CON.TXT",
      "Con.Tar.Gz",
      "CON .TXT",
      "PRN",
      "AUX",
      "Nul.ext",
      "COM1",
      "com9.dat",
      "LPT1",
      "LPT9",
      "COM0",
      "LPT0",
      "COM\xC2\xB9",
      "LPT\xC2\xB3.X",
      "CONIN$",
      "conout$",
      "\xFF",
      "A\xC3",
      "\xC0\xAF",
      "\xED\xA0",
  };
  for (const char* component : refused) {
    SCOPED_TRACE(testing::PrintToString(std::string(component)));
    OsFault fault = OsFault::none;
    pathOf({"GAMES", component}, &fault);
    EXPECT_EQ(fault, OsFault::badName);
  }
}

TEST_F(WindowsNames, NamesThatOnlyLookLikeDevicesAreFiles) {
  // Each is one step away from a refused name: COM10 has a digit too many, CONX.TXT a letter too
  // many. \xED\xA0\x80 is a complete unpaired surrogate, whereas \xED\xA0 is cut short and
  // refused.
  const char* allowed[] = {"CONSOLE",          "COM10",   "LPT", "AUX1",         "NUL_",
                           "CONX.TXT",         ".HIDDEN", "A.B", "M\xC3\xBCren", "\xED\xA0\x80",
                           "\xF0\x9F\x98\x80", "A B"};
  for (const char* component : allowed) {
    SCOPED_TRACE(testing::PrintToString(std::string(component)));
    EXPECT_EQ(pathOf({component}), std::string("\\\\?\\C:\\") + component);
  }
}

TEST_F(WindowsNames, LengthsCountUtf16Units) {
  OsFault fault = OsFault::none;
  EXPECT_NE(pathOf({std::string(255, 'A')}), "");
  pathOf({std::string(256, 'A')}, &fault);
  EXPECT_EQ(fault, OsFault::nameTooLong);
  // 200 letters of two bytes each are 200 units.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
  // These are 400 bytes, so a limit of 255 counted in bytes would refuse the name.
  EXPECT_NE(pathOf({accented}), "");

  // A 300-character path is an ordinary one; past 32,767 units the system
  // takes none.
  std::vector<std::string> deep(30, std::string(9, 'D'));
  // The root has 7 characters, and 30 names of 9 need 29 separators: 7 + 270 + 29 = 306.
  EXPECT_EQ(pathOf(deep).size(), 7 + 30 * 10 - 1);
  // 7 + 127 * 255 + 126 separators make 32,518 units, still within the limit. One more name adds
  // 256 and gives 32,774, which is over it.
  std::vector<std::string> tooDeep(127, std::string(255, 'D'));
  EXPECT_NE(pathOf(tooDeep), "");
  tooDeep.push_back(std::string(255, 'D'));
  pathOf(tooDeep, &fault);
  EXPECT_EQ(fault, OsFault::nameTooLong);
}

}  // namespace
}  // namespace talmira
