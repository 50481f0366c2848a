// Files named as the system names them, on POSIX: exact spellings, opens
// that follow no link where a link could make the tool write elsewhere, and
// the replacement of a file by rename. Every call goes through the
// PosixCalls table.
#include "platform/directory_flush_posix.h"
#include "platform/files_posix.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <string>

namespace talmira {

namespace {

const int plainFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int flagsFor(PlainOpen how) {
  switch (how) {
    case PlainOpen::reading: return O_RDONLY;
    case PlainOpen::lockKeeping: return O_RDWR | O_CREAT | O_NOFOLLOW;
    case PlainOpen::creating: return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

OsFault openPlainFile(const std::string& path, PlainOpen how, OsFile& file) {
  const int flags = flagsFor(how);
  const int fd = posixCalls.open(path.c_str(), flags | plainFlags, 0666);
  if (fd < 0) {
    // O_NOFOLLOW meets a link as ELOOP, which also stands for too many links on the way, told
    // apart by a look at the name itself.
    const OsFault fault =
        faultOf(errno, (flags & O_CREAT) != 0 ? PosixCall::create : PosixCall::open);
    struct stat link {};
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0 && posixCalls.lstat(path.c_str(), &link) == 0 &&
        S_ISLNK(link.st_mode)) {
      return OsFault::isSymbolicLink;
    }
    return fault;
  }
  return fileOfDescriptor(fd, file);
}

OsFault replaceFile(const std::string& from, const std::string& to) {
  while (posixCalls.rename(from.c_str(), to.c_str()) != 0) {
    if (errno != EINTR) return faultOf(errno, PosixCall::create);
  }
  return flushDirectory(directoryOf(to));
}

namespace {

// A change of owner, group or mode that the run may not make, or that the file system does not
// keep (one whose owners and modes are fixed when it is mounted), or an id that it cannot store.
bool refusedChange(int error) { return error == EPERM || error == EINVAL || error == EOPNOTSUPP; }

}  // namespace

OsFault keepAccessOf(const std::string& old, const OsFile& fresh) {
  // The file that a link in the old one's place leads to is the one that readers were given.
  struct stat info {};
  if (posixCalls.stat(old.c_str(), &info) != 0) {
    return errno == ENOENT ? OsFault::none : faultOf(errno, PosixCall::status);
  }
  if (!S_ISREG(info.st_mode)) return OsFault::none;
  const int fd = static_cast<int>(fresh.handle);
  // Only the permission bits: set-user, set-group and sticky bits mean nothing on a file that is
  // never run, and a change of owner clears the first two anyway. A group that the run may not
  // give (it is no member) gets no rights: they were granted to that group, not to the runner's.
  mode_t mode = info.st_mode & 0777;
  if (posixCalls.fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
    if (!refusedChange(errno)) return faultOf(errno, PosixCall::transfer);
    mode &= ~static_cast<mode_t>(070);
  }
  // Only root may give a file away; for anyone else the new file stays the runner's.
  if (posixCalls.fchown(fd, info.st_uid, static_cast<gid_t>(-1)) != 0 && !refusedChange(errno)) {
    return faultOf(errno, PosixCall::transfer);
  }
  // Where modes are fixed at the mount, the new file has the same as the old one.
  if (posixCalls.fchmod(fd, mode) != 0 && !refusedChange(errno)) {
    return faultOf(errno, PosixCall::transfer);
  }
  return OsFault::none;
}

namespace {

// The limit of links followed in a row, as the system's own (Linux's is 40).
constexpr int longestLinkChain = 40;

// A name through which a process's open file is reached: what it leads to is that file's
// whatever it is at the moment, a terminal or a pipe as well as the file that a shell redirected.
bool namesAnOpenFile(const std::string& path) {
  if (path.rfind("/dev/fd/", 0) == 0 || path == "/dev/stdin" || path == "/dev/stdout" ||
      path == "/dev/stderr") {
    return true;
  }
  if (path.rfind("/proc/", 0) != 0) return false;
  const size_t slash = path.find('/', 6);
  return slash != std::string::npos && path.compare(slash, 4, "/fd/") == 0;
}

// Moves `at` from a link to where it leads: its target, relative to the link's directory unless
// absolute.
OsFault followLink(std::string& at) {
  char target[PATH_MAX];
  const ssize_t length = posixCalls.readlink(at.c_str(), target, sizeof target);
  if (length < 0) return faultOf(errno, PosixCall::status);
  if (static_cast<size_t>(length) == sizeof target) return OsFault::nameTooLong;
  const std::string led(target, static_cast<size_t>(length));
  at = !led.empty() && led[0] == '/' ? led : directoryOf(at) + "/" + led;
  return OsFault::none;
}

// What a file that is no link is.
void describeFile(const struct stat& info, PlainFacts& facts) {
  facts.kind = S_ISREG(info.st_mode) ? PlainKind::regular : PlainKind::other;
  if (facts.kind == PlainKind::regular) {
    facts.identity.volume = static_cast<uint64_t>(info.st_dev);
    facts.identity.idLow = static_cast<uint64_t>(info.st_ino);
  }
}

}  // namespace

OsFault examinePlainFile(const std::string& path, PlainFacts& facts) {
  facts = {};
  std::string at = path;
  for (int hops = 0; hops <= longestLinkChain; ++hops) {
    struct stat info {};
    if (posixCalls.lstat(at.c_str(), &info) != 0) {
      if (errno != ENOENT) return faultOf(errno, PosixCall::status);
      facts.kind = hops == 0 ? PlainKind::missing : PlainKind::danglingLink;
      return OsFault::none;
    }
    if (!S_ISLNK(info.st_mode)) {
      describeFile(info, facts);
      return OsFault::none;
    }
    facts.isLink = true;
    if (namesAnOpenFile(at)) {
      facts.kind = PlainKind::descriptorLink;
      return OsFault::none;
    }
    const OsFault fault = followLink(at);
    if (fault != OsFault::none) return fault;
  }
  // A loop of links, or a chain longer than the system follows.
  facts.kind = PlainKind::other;
  return OsFault::none;
}

OsFault removePlainFile(const std::string& path) {
  if (posixCalls.unlink(path.c_str()) == 0 || errno == ENOENT) return OsFault::none;
  return faultOf(errno, PosixCall::create);
}

}  // namespace talmira
