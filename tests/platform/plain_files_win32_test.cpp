// The tools' own files on Windows, on real files: what stands at a name, the key and the shown
// form of a name, and what a replace keeps of the old file. Wine keeps no links of Windows' own
// (CreateSymbolicLinkW makes nothing there, and a link of the host's is seen through), so links
// are played through the Win32Calls table over real files.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

#include "base/run_failure.h"
#include "files/whole_files.h"
#include "platform/platform.h"
#include "platform/win32_calls.h"
#include "support/temp_dir.h"
#include "support/wide_text.h"

namespace talmira {
namespace {

class WindowsPlainFiles : public testing::Test {
 protected:
  void TearDown() override { win32Calls = realWin32Calls; }

  test::TempDir scratch;
};

PlainFacts factsOf(const std::string& path) {
  PlainFacts facts;
  EXPECT_EQ(examinePlainFile(path, facts), OsFault::none) << path;
  return facts;
}

FileIdentity identityOfOpen(const std::string& path) {
  OsFile file;
  EXPECT_EQ(openFile(path, FileAccess::readOnly, file), OsFault::none) << path;
  EXPECT_EQ(closeFile(file), OsFault::none);
  return file.identity;
}

bool hasIdentity(const FileIdentity& identity) { return sameFile(identity, identity); }

TEST_F(WindowsPlainFiles, ARegularFileIsKnownByTheIdentityOfItsOpens) {
  test::writeFileBytes(scratch.at("history.csv"), "turn");
  ASSERT_NE(CreateHardLinkW(test::wideText(scratch.at("second.csv")).c_str(),
                            test::wideText(scratch.at("history.csv")).c_str(), nullptr),
            FALSE);
  test::writeFileBytes(scratch.at("other.csv"), "turn");
  const PlainFacts history = factsOf(scratch.at("history.csv"));
  EXPECT_EQ(history.kind, PlainKind::regular);
  EXPECT_FALSE(history.isLink);
  EXPECT_TRUE(sameFile(history.identity, identityOfOpen("\\\\?\\" + scratch.at("history.csv"))));
  EXPECT_TRUE(sameFile(history.identity, factsOf(scratch.at("second.csv")).identity));
  EXPECT_FALSE(sameFile(history.identity, factsOf(scratch.at("other.csv")).identity));
  for (const std::string& gone : {scratch.at("gone.csv"), scratch.at("gone\\history.csv")}) {
    SCOPED_TRACE(gone);
    const PlainFacts facts = factsOf(gone);
    EXPECT_EQ(facts.kind, PlainKind::missing);
    EXPECT_FALSE(hasIdentity(facts.identity));
  }
  EXPECT_FALSE(test::fileExists(scratch.at("gone.csv")));
}

// A directory, and the devices that a name reaches in any directory or in the system's device
// spaces; a pipe among them is not opened, so its server sees no client.
TEST_F(WindowsPlainFiles, AFolderOrADeviceIsNoRegularFile) {
  test::makeDirectory(scratch.at("folder"));
  const std::string pipeName =
      "\\\\.\\pipe\\talmira-examined-" + std::to_string(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeW(test::wideText(pipeName).c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 64, 64, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const std::vector<std::string> others = {scratch.at("folder"),
                                           scratch.at("folder") + "\\",
                                           "NUL",
                                           "con",
                                           "CONOUT$",
                                           "CONIN$",
                                           scratch.at("nul.csv"),
                                           scratch.at("COM1"),
                                           "\\\\.\\NUL",
                                           "\\\\?\\C:",
                                           "\\\\.\\PhysicalDrive0",
                                           "\\\\localhost\\pipe\\talmira",
                                           pipeName};
  for (const std::string& name : others) {
    SCOPED_TRACE(name);
    const PlainFacts facts = factsOf(name);
    EXPECT_EQ(facts.kind, PlainKind::other);
    EXPECT_FALSE(facts.isLink);
    EXPECT_FALSE(hasIdentity(facts.identity));
  }
  EXPECT_EQ(ConnectNamedPipe(pipe, nullptr), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
  CloseHandle(pipe);
}

// The link played: the name `linkName` opened as itself reaches the real file of that name, whose
// attributes then say it is a reparse point with `linkTag`; followed, it reaches `linkTarget`, or
// nothing but a circle where that is empty.
std::wstring linkName;
std::wstring linkTarget;
DWORD linkTag = 0;
HANDLE linkHandle = INVALID_HANDLE_VALUE;

HANDLE WINAPI linkCreate(LPCWSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                         DWORD disposition, DWORD flags, HANDLE model) {
  const bool ownself = (flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
  const bool link = path == linkName;
  if (link && !ownself && linkTarget.empty()) {
    SetLastError(ERROR_CANT_RESOLVE_FILENAME);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = realWin32Calls.createFile(link && !ownself ? linkTarget.c_str() : path, access,
                                            sharing, security, disposition, flags, model);
  if (link && ownself) {
    linkHandle = handle;
  } else if (handle == linkHandle) {
    linkHandle = INVALID_HANDLE_VALUE;
  }
  return handle;
}

BOOL WINAPI linkInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                            DWORD size) {
  const BOOL done = realWin32Calls.getFileInformationByHandleEx(file, kind, information, size);
  if (done != FALSE && file == linkHandle && kind == FileAttributeTagInfo) {
    auto* tag = static_cast<FILE_ATTRIBUTE_TAG_INFO*>(information);
    tag->FileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    tag->ReparseTag = linkTag;
  }
  return done;
}

struct LinkCase {
  const char* name;
  DWORD tag;
  const char* target;  // in the scratch folder; "" for a circle
  PlainKind kind;
  bool isLink;
};

void PrintTo(const LinkCase& link, std::ostream* out) { *out << link.name; }

class WindowsPlainLinks : public WindowsPlainFiles, public testing::WithParamInterface<LinkCase> {};

// Not in mingw-w64's headers: the tag of a deduplicated file, a reparse point that is no link.
constexpr DWORD dedupTag = 0x80000013;

TEST_P(WindowsPlainLinks, AreFollowedToTheEnd) {
  const LinkCase& c = GetParam();
  test::writeFileBytes(scratch.at("history.csv"), "turn");
  test::makeDirectory(scratch.at("folder"));
  test::writeFileBytes(scratch.at("link.csv"), "the link itself");
  linkName = test::wideText(scratch.at("link.csv"));
  linkTarget = *c.target == '\0' ? L"" : test::wideText(scratch.at(c.target));
  linkTag = c.tag;
  win32Calls.createFile = linkCreate;
  win32Calls.getFileInformationByHandleEx = linkInformation;
  const PlainFacts facts = factsOf(scratch.at("link.csv"));
  EXPECT_EQ(facts.kind, c.kind);
  EXPECT_EQ(facts.isLink, c.isLink);
  win32Calls = realWin32Calls;
  if (c.kind != PlainKind::regular) {
    EXPECT_FALSE(hasIdentity(facts.identity));
  } else {
    const std::string reached = c.isLink ? c.target : "link.csv";
    EXPECT_TRUE(sameFile(facts.identity, identityOfOpen(scratch.at(reached))));
  }
}

INSTANTIATE_TEST_SUITE_P(
    , WindowsPlainLinks,
    testing::Values(LinkCase{"ASymbolicLinkToAFile", IO_REPARSE_TAG_SYMLINK, "history.csv",
                             PlainKind::regular, true},
                    LinkCase{"AJunctionToAFolder", IO_REPARSE_TAG_MOUNT_POINT, "folder",
                             PlainKind::other, true},
                    LinkCase{"ALinkToNothing", IO_REPARSE_TAG_SYMLINK, "gone.csv",
                             PlainKind::danglingLink, true},
                    LinkCase{"ALinkIntoNoFolder", IO_REPARSE_TAG_SYMLINK, "gone\\gone.csv",
                             PlainKind::danglingLink, true},
                    LinkCase{"ALinkInACircle", IO_REPARSE_TAG_SYMLINK, "", PlainKind::other, true},
                    LinkCase{"AReparsePointThatIsNoLink", dedupTag, "history.csv",
                             PlainKind::regular, false}),
    [](const testing::TestParamInfo<LinkCase>& link) { return std::string(link.param.name); });

std::string keyOf(const std::string& path) {
  std::string key;
  EXPECT_EQ(plainFileKey(path, key), OsFault::none) << path;
  return key;
}

std::string upperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Absolute, "." and ".." applied, letter case folded beyond ASCII too, and no \\?\ before it;
// whether or not the file is there.
// A new file that meets one there is refused as held by another: the leftover of a run that
// stopped is never written through.
TEST_F(WindowsPlainFiles, ACreationMeetingAFileThereIsASharingViolation) {
  test::writeFileBytes(scratch.at("page.html.new"), "left");
  OsFile file;
  EXPECT_EQ(openPlainFile(scratch.at("page.html.new"), PlainOpen::creating, file),
            OsFault::sharingViolation);
  EXPECT_EQ(test::readFileBytes(scratch.at("page.html.new")), "left");
}

TEST_F(WindowsPlainFiles, TwoNamesOfOneFileHaveOneKey) {
  const std::string game = scratch.at("Game");
  test::makeDirectory(game);
  const std::string key = keyOf(game + "\\History.csv");
  EXPECT_EQ(key, upperAscii(game + "\\History.csv"));
  EXPECT_EQ(key.substr(1, 2), ":\\");
  wchar_t before[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  ASSERT_NE(SetCurrentDirectoryW(test::wideText(game).c_str()), FALSE);
  const std::vector<std::string> names = {
      "\\\\?\\" + game + "\\History.csv",
      game + "/./gone/../HISTORY.CSV",
      upperAscii(game) + "\\history.csv",
      game + "\\History.csv.",
      "history.csv",
      "..\\game\\.\\History.csv",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(keyOf(name), key);
  }
  SetCurrentDirectoryW(before);
  for (const std::string& other : {game + "\\History.csv.new", game + "2\\History.csv"}) {
    EXPECT_NE(keyOf(other), key) << other;
  }
  EXPECT_EQ(keyOf(game + "\\\xC3\xA9t\xC3\xA9.csv"), keyOf(game + "\\\xC3\x89T\xC3\x89.CSV"));
  EXPECT_EQ(keyOf("\\\\?\\UNC\\Server\\Share\\a.csv"), "\\\\SERVER\\SHARE\\A.CSV");
  EXPECT_EQ(keyOf("\\\\server\\share\\.\\A.csv"), "\\\\SERVER\\SHARE\\A.CSV");
}

TEST(WindowsShownPaths, LoseThePrefixThatTakesThemAsTheyStand) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\\\\?\\Z:\\srv\\game\\talmira-history.csv", "Z:\\srv\\game\\talmira-history.csv"},
      {"\\\\?\\UNC\\server\\share\\game\\mess.ext", "\\\\server\\share\\game\\mess.ext"},
      {"\\\\?\\C:\\", "C:\\"},
      {"C:\\game\\history.csv", "C:\\game\\history.csv"},
      {"\\\\server\\share\\history.csv", "\\\\server\\share\\history.csv"},
      {"\\\\.\\pipe\\history", "\\\\.\\pipe\\history"},
      {"history.csv", "history.csv"}};
  for (const auto& [path, shown] : cases) EXPECT_EQ(shownPath(path), shown) << path;
}

// ---- What a replace keeps -------------------------------------------------------------------

std::string daclOf(const std::string& path) {
  const std::wstring wide = test::wideText(path);
  DWORD needed = 0;
  GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<uint64_t> descriptor((needed + 7) / 8 + 1);
  if (GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                       static_cast<DWORD>(descriptor.size() * 8), &needed) == FALSE) {
    ADD_FAILURE() << "no security for " << path;
    return "";
  }
  LPWSTR text = nullptr;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr) == FALSE) {
    ADD_FAILURE() << "no text for the security of " << path;
    return "";
  }
  const std::string dacl = test::narrowText(text);
  LocalFree(text);
  return dacl;
}

void setDacl(const std::string& path, const wchar_t* dacl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_NE(ConvertStringSecurityDescriptorToSecurityDescriptorW(dacl, SDDL_REVISION_1, &descriptor,
                                                                 nullptr),
            FALSE);
  EXPECT_NE(SetFileSecurityW(test::wideText(path).c_str(), DACL_SECURITY_INFORMATION, descriptor),
            FALSE);
  LocalFree(descriptor);
}

DWORD attributesOf(const std::string& path) {
  return GetFileAttributesW(test::wideText(path).c_str());
}

constexpr DWORD keptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The new file as a replace makes it: created beside the old one and written.
OsFile createdFile(const std::string& path) {
  OsFile file;
  EXPECT_EQ(openPlainFile(path, PlainOpen::creating, file), OsFault::none);
  const uint8_t bytes[] = {'n', 'e', 'w'};
  EXPECT_EQ(writeFileAt(file, bytes, 3, 0).done, 3u);
  return file;
}

// The old file open to everyone, hidden and a system file: the new one takes it all, and the
// replace still goes through.
TEST_F(WindowsPlainFiles, ANewFileTakesTheOldFilesDaclAndAttributes) {
  const std::string old = scratch.at("history.csv");
  test::writeFileBytes(old, "old");
  test::writeFileBytes(scratch.at("plain.csv"), "as any file is made");
  setDacl(old, L"D:P(A;;FA;;;SY)(A;;FA;;;WD)");
  ASSERT_NE(SetFileAttributesW(test::wideText(old).c_str(), FILE_ATTRIBUTE_HIDDEN |
                                                                FILE_ATTRIBUTE_SYSTEM |
                                                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED),
            FALSE);
  const std::string dacl = daclOf(old);
  const DWORD attributes = attributesOf(old) & keptAttributes;
  ASSERT_NE(dacl, daclOf(scratch.at("plain.csv")));
  ASSERT_NE(attributes, 0u);

  OsFile fresh = createdFile(old + ".new");
  EXPECT_EQ(keepAccessOf(old, fresh), OsFault::none);
  EXPECT_EQ(closeFile(fresh), OsFault::none);
  EXPECT_EQ(daclOf(old + ".new"), dacl);
  EXPECT_EQ(attributesOf(old + ".new") & keptAttributes, attributes);
  ASSERT_EQ(replaceFile(old + ".new", old), OsFault::none);
  EXPECT_EQ(test::readFileBytes(old), "new");
  EXPECT_EQ(daclOf(old), dacl);
  EXPECT_EQ(attributesOf(old) & keptAttributes, attributes);
}

DWORD extraAttributes = 0;

BOOL WINAPI withExtraAttributes(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                                DWORD size) {
  const BOOL done = realWin32Calls.getFileInformationByHandleEx(file, kind, information, size);
  if (done != FALSE && kind == FileBasicInfo) {
    static_cast<FILE_BASIC_INFO*>(information)->FileAttributes |= extraAttributes;
  }
  return done;
}

// Wine takes a read-only file's write permissions away and its DACL with them, so the old file
// says it is read-only through the table alone.
TEST_F(WindowsPlainFiles, AReadOnlyOldFileLeavesTheNewOneWritable) {
  const std::string old = scratch.at("history.csv");
  test::writeFileBytes(old, "old");
  win32Calls.getFileInformationByHandleEx = withExtraAttributes;
  extraAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  OsFile fresh = createdFile(old + ".new");
  EXPECT_EQ(keepAccessOf(old, fresh), OsFault::none);
  EXPECT_EQ(closeFile(fresh), OsFault::none);
  win32Calls = realWin32Calls;
  EXPECT_EQ(attributesOf(old + ".new") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  ASSERT_EQ(replaceFile(old + ".new", old), OsFault::none);
  OsFile again = createdFile(old + ".new");
  EXPECT_EQ(closeFile(again), OsFault::none);
  EXPECT_EQ(replaceFile(old + ".new", old), OsFault::none);
}

BOOL WINAPI refusedSecurity(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD, LPDWORD) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

BOOL WINAPI volumeWithoutAcls(HANDLE, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD flags, LPWSTR,
                              DWORD) {
  *flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
  return TRUE;
}

// Where there is no old file nothing is asked of the system, so a call that it refuses or does
// not know fails only a replace that has an old file to keep; a volume without ACLs keeps the
// attributes alone.
TEST_F(WindowsPlainFiles, AMissingOldFileLeavesTheNewOneAsCreated) {
  const std::string old = scratch.at("history.csv");
  test::writeFileBytes(old, "old");
  ASSERT_NE(SetFileAttributesW(test::wideText(old).c_str(), FILE_ATTRIBUTE_HIDDEN), FALSE);
  OsFile fresh = createdFile(old + ".new");
  const std::string created = daclOf(old + ".new");
  const DWORD attributes = attributesOf(old + ".new");
  win32Calls.getKernelObjectSecurity = refusedSecurity;
  EXPECT_EQ(keepAccessOf(scratch.at("gone.csv"), fresh), OsFault::none);
  EXPECT_EQ(keepAccessOf(scratch.at("gone\\history.csv"), fresh), OsFault::none);
  EXPECT_EQ(daclOf(old + ".new"), created);
  EXPECT_EQ(attributesOf(old + ".new"), attributes);
  EXPECT_EQ(keepAccessOf(old, fresh), OsFault::accessRefused);
  win32Calls.getVolumeInformationByHandle = volumeWithoutAcls;
  EXPECT_EQ(keepAccessOf(old, fresh), OsFault::none);
  EXPECT_EQ(closeFile(fresh), OsFault::none);
  win32Calls = realWin32Calls;
  EXPECT_EQ(attributesOf(old + ".new") & keptAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}

BOOL WINAPI locksNotKept(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// A file system that keeps no locks answers LockFileEx so: the lock file of a history there is
// refused with the caller's reason, as on POSIX.
TEST_F(WindowsPlainFiles, ALockFileWhereNoLocksAreKeptIsRefusedWithItsReason) {
  win32Calls.lockFileEx = locksNotKept;
  const std::string lock = scratch.at("history.csv.lock");
  try {
    closeFile(takeLockFile(lock, "no locks here"));
    ADD_FAILURE() << "the lock was taken";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.path, lock);
    EXPECT_STREQ(failure.reason, "no locks here");
  }
}

}  // namespace
}  // namespace talmira
