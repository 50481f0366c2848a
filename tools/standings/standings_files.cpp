#include "standings/standings_files.h"

#include "base/ascii_case.h"
#include "common/visible_bytes.h"
#include "files/file_faults.h"
#include "files/file_names.h"
#include "platform/platform.h"

#include <array>
#include <string_view>

namespace talmira::tools {

namespace {

constexpr std::size_t roleCount = static_cast<std::size_t>(RunFile::count);

// Each role as the messages name it.
constexpr std::array<const char*, roleCount> roleNames = {
    "the history", "the history's new file", "the lock file", "the page", "the page's new file",
    "the feed",    "the feed's new file"};

// The game's files that a history, a page or a feed may never be: the readers' five, then the files
// that talmira writes.
constexpr std::array<std::string_view, 8> gameFileNames = {
    "race.nm",    "gen.hst",     "nextturn.hst", "pdata.hst",
    "xyplan.dat", "talmira.log", "messpnt.ext",  "mess.ext"};

std::string keyOf(const std::string& path) {
  std::string key;
  const OsFault fault = plainFileKey(path, key);
  if (fault != OsFault::none) raiseFileCallFailure(path, fault);
  return key;
}

PlainFacts factsOf(const std::string& path) {
  PlainFacts facts;
  const OsFault fault = examinePlainFile(path, facts);
  if (fault != OsFault::none) raiseFileCallFailure(path, fault);
  return facts;
}

bool writtenWhole(RunFile role) {
  return role == RunFile::history || role == RunFile::page || role == RunFile::feed;
}

std::string cannot(RunFile role, const std::string& path, std::string_view why) {
  return std::string(role == RunFile::lock ? "cannot lock " : "cannot write ") + visiblePath(path) +
         ": " + std::string(why);
}

// Why the file at `path` may not stand in its role, "" when it may. The history, the page and
// the feed are read through a link and replaced by a file of their own, which is harmless only
// where the link led to a regular file or to nothing; the lock file is opened where it stands,
// never through a link; a new file is removed, never followed.
std::string unsafeKind(const std::string& path, RunFile role, const PlainFacts& facts) {
  const bool special = facts.kind == PlainKind::other || facts.kind == PlainKind::descriptorLink;
  if (role == RunFile::lock && facts.isLink) return cannot(role, path, "Is a symbolic link");
  if (!special || (facts.isLink && !writtenWhole(role))) return "";
  if (!facts.isLink) return cannot(role, path, notRegularFile);
  return cannot(role, path,
                role == RunFile::page
                    ? "Not a link to a regular file (--html - writes the page to standard output)"
                    : "Not a link to a regular file");
}

// The game file that the history, the page or the feed at `key` is named as, by name in any letter
// case.
bool namedAsGameFile(const std::string& key, const DataDirectory& directory) {
  for (const std::string_view name : gameFileNames) {
    const std::string game = keyOf(normalizeFileName(dataFilePath(directory, name)).path);
    if (sameIgnoringCase(key, game)) return true;
  }
  return false;
}

// The identity of each game file that is there: the readers' from their reads, talmira's own
// files found as talmira finds them, in any letter case.
std::array<FileIdentity, gameFileNames.size()> gameIdentities(const DataDirectory& directory,
                                                              const HostFiles& read) {
  std::array<FileIdentity, gameFileNames.size()> identities{};
  for (std::size_t i = 0; i < gameFileNames.size(); ++i) {
    if (i < hostFileCount) {
      identities[i] = read.identities[i];
      continue;
    }
    const std::string path = normalizeFileName(dataFilePath(directory, gameFileNames[i])).path;
    OsFile file;
    if (openFile(path, FileAccess::readOnly, file) == OsFault::none) {
      identities[i] = file.identity;
      closeFile(file);
    }
  }
  return identities;
}

}  // namespace

std::string& pathOf(RunFiles& files, RunFile role) {
  return files.paths[static_cast<std::size_t>(role)];
}

const std::string& pathOf(const RunFiles& files, RunFile role) {
  return files.paths[static_cast<std::size_t>(role)];
}

std::string sameNamedFiles(const RunFiles& files) {
  std::array<std::string, roleCount> keys;
  for (std::size_t i = 0; i < roleCount; ++i) {
    if (!files.paths[i].empty()) keys[i] = keyOf(files.paths[i]);
  }
  for (std::size_t i = 0; i < roleCount; ++i) {
    for (std::size_t j = i + 1; j < roleCount; ++j) {
      if (!keys[i].empty() && keys[i] == keys[j]) {
        return std::string(roleNames[i]) + " and " + roleNames[j] + " are one file, " +
               visiblePath(files.paths[i]);
      }
    }
  }
  return "";
}

std::string unsafeFile(const RunFiles& files, const DataDirectory& directory,
                       const HostFiles& read) {
  std::array<PlainFacts, roleCount> facts{};
  for (std::size_t i = 0; i < roleCount; ++i) {
    const std::string& path = files.paths[i];
    if (path.empty()) continue;
    facts[i] = factsOf(path);
    std::string why = unsafeKind(path, static_cast<RunFile>(i), facts[i]);
    if (!why.empty()) return why;
  }
  for (std::size_t i = 0; i < roleCount; ++i) {
    for (std::size_t j = i + 1; j < roleCount; ++j) {
      if (sameFile(facts[i].identity, facts[j].identity)) {
        return cannot(
            static_cast<RunFile>(j), files.paths[j],
            "The same file as " + std::string(roleNames[i]) + ", " + visiblePath(files.paths[i]));
      }
    }
  }
  const auto identities = gameIdentities(directory, read);
  for (const RunFile role : {RunFile::history, RunFile::page, RunFile::feed}) {
    const std::string& path = pathOf(files, role);
    if (path.empty()) continue;
    bool game = namedAsGameFile(keyOf(path), directory);
    for (const FileIdentity& identity : identities) {
      game = game || sameFile(facts[static_cast<std::size_t>(role)].identity, identity);
    }
    if (game) return cannot(role, path, "One of the game's files");
  }
  return "";
}

}  // namespace talmira::tools
