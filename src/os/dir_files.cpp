// This file implements the directory-descriptor file operations over openat2(2) (with a walk of
// openat(2) calls where the kernel has none), O_TMPFILE, linkat(2) and the *xattr calls.
#include "os/dir_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The path of `fd` through /proc, which the calls that take no descriptor follow to it.
std::string ProcPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Opens each component of `path` in turn with O_NOFOLLOW, for kernels without openat2.
int OpenComponentByComponent(std::string_view path) {
  int fd = ::open("/", kDirectoryFlags);
  while (fd >= 0 && !path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string component(path.substr(0, slash));
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (component.empty() || component == ".") continue;
    const int next = ::openat(fd, component.c_str(), kDirectoryFlags | O_NOFOLLOW);
    const int error = errno;
    ::close(fd);
    errno = error;
    fd = next;
  }
  return fd;
}

// Reads the extended attribute `name` of `fd` into `value`; returns 0 or errno.
int ReadAttribute(int fd, const char* name, std::vector<char>& value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return errno;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;  // it grew in between: once more
  }
}

// The names of the extended attributes of `fd`, each ended by a NUL; returns 0 or errno.
int ListAttributes(int fd, std::vector<char>& names) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

}  // namespace

int OpenDirectoryNoFollow(std::string_view path) {
  const std::string terminated(path);
  open_how how{};
  how.flags = kDirectoryFlags;
  how.resolve = RESOLVE_NO_SYMLINKS;
  for (;;) {
    const int fd =
        static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, terminated.c_str(), &how, sizeof how));
    if (fd >= 0 || errno != EAGAIN) {
      if (fd < 0 && errno == ENOSYS) return OpenComponentByComponent(path);
      return fd;
    }
  }
}

int OpenEntryForReading(int dirFd, const char* name) {
  int fd;
  while ((fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) <
             0 &&
         errno == EINTR) {
  }
  return fd;
}

int OpenPathForReading(const std::string& path) {
  int fd;
  while ((fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0 &&
         errno == EINTR) {
  }
  return fd;
}

void MakeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int CreateUnnamedFile(int dirFd, mode_t mode) {
  return ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

int NameUnnamedFile(int fd, int dirFd, const std::string& name) {
  // Linking the descriptor itself takes a privilege; its path through /proc does not.
  if (::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return errno;
  if (::linkat(AT_FDCWD, ProcPath(fd).c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  return errno;
}

int CreateUniqueFile(int dirFd, std::string& pattern) {
  std::string path = ProcPath(dirFd) + "/" + pattern;
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) pattern.replace(pattern.size() - 6, 6, path.substr(path.size() - 6));
  return fd;
}

int CopyExtendedAttributes(int from, int to, std::string& failed) {
  std::vector<char> names;
  if (const int error = ListAttributes(from, names)) {
    return error == ENOTSUP ? 0 : error;  // a file system without them: nothing to copy
  }
  bool hasAccessAcl = false;
  std::vector<char> value, present;
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    at += std::char_traits<char>::length(name) + 1;
    hasAccessAcl = hasAccessAcl || std::string_view(name) == kAccessAcl;
    int error = ReadAttribute(from, name, value);
    if (error == ENODATA) continue;  // removed in between
    // One the new file has already (a security label its directory gave it) needs no setting,
    // which could take a privilege.
    if (error == 0 && ReadAttribute(to, name, present) == 0 && present == value) continue;
    if (error == 0 && ::fsetxattr(to, name, value.data(), value.size(), 0) != 0) error = errno;
    if (error != 0) {
      failed = name;
      return error;
    }
  }
  if (!hasAccessAcl && ::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA &&
      errno != ENOTSUP) {
    failed = kAccessAcl;
    return errno;
  }
  return 0;
}
