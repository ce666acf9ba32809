// This file implements the rewrite over an unnamed file (O_TMPFILE), fsync(2), a read lease, the
// check of the name with fstatat(2) and renameat(2).
#include "fmt/safe_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fmt/temp_files.h"
#include "os/descriptor_io.h"
#include "os/dir_files.h"
#include "os/read_lease.h"

namespace {

constexpr std::string_view kHardLinks = "has several hard links, which a rewrite would split";
constexpr std::string_view kNotWritable = "this user may not write it";
constexpr std::string_view kOpenForWriting = "another program has it open for writing";
constexpr std::string_view kNoTempFile = "cannot create a file beside it: ";
constexpr std::string_view kCannotWrite = "cannot write the new text: ";
constexpr std::string_view kNoOwner = "cannot give the new file its owner and group: ";
constexpr std::string_view kNoAttribute = "cannot give the new file its extended attribute ";
constexpr std::string_view kChanged = "another program changed it while it was converted";
constexpr std::string_view kReplaced = "another file took its name while it was converted";
constexpr std::string_view kRemoved = "it was removed while it was converted";
constexpr std::string_view kLinked = "it got another hard link while it was converted";
constexpr std::string_view kCannotReplace = "cannot replace it: ";

std::string Failure(std::string_view what, int error) {
  return std::string(what) + std::strerror(error);
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Why the file is no longer the one read, empty when it still is: what its name points to now,
// through the directory's descriptor, against its status when it was opened.
std::string ChangedSinceOpened(const OpenedFile& file) {
  struct stat now;
  if (::fstatat(file.dirFd, file.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? std::string(kRemoved) : std::strerror(errno);
  }
  const struct stat& then = file.status;
  if (now.st_dev != then.st_dev || now.st_ino != then.st_ino) return std::string(kReplaced);
  if (now.st_nlink != 1) return std::string(kLinked);
  if (ReadLeaseBroken(file.fd) || now.st_size != then.st_size ||
      !SameTime(now.st_mtim, then.st_mtim) || !SameTime(now.st_ctim, then.st_ctim)) {
    return std::string(kChanged);
  }
  return {};
}

// Gives the new file `fd` the owner, group, attributes and permissions of `original` and
// flushes it; returns why it cannot, empty when done. Ownership comes first, since a change of
// owner clears the set-user-ID bit and file capabilities, and the permission bits last, since
// an ACL sets the group bits.
std::string Finish(int fd, int originalFd, const struct stat& original) {
  if (::fchown(fd, original.st_uid, original.st_gid) != 0) return Failure(kNoOwner, errno);
  std::string attribute;
  if (const int error = CopyExtendedAttributes(originalFd, fd, attribute)) {
    return std::string(kNoAttribute) + attribute + ": " + std::strerror(error);
  }
  if (::fchmod(fd, original.st_mode & 07777) != 0) return Failure(kCannotWrite, errno);
  if (::fsync(fd) != 0) return Failure(kCannotWrite, errno);
  return {};
}

// The new file in the making: unnamed until it is complete, or under a registered temporary
// name where the file system cannot make it unnamed.
class NewFile {
 public:
  NewFile(int dirFd, const std::string& name, mode_t mode) : dirFd_(dirFd), name_(name) {
    // Only the owner may write it, and only if the original lets the owner: never more than
    // the original allows, not even while it is written.
    fd_ = CreateUnnamedFile(dirFd, mode & 0600);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
      fd_ = CreateRegisteredTempFile(dirFd, name, tempName_);
      if (fd_ >= 0) ::fchmod(fd_, mode & 0600);
    }
  }
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!tempName_.empty()) RemoveRegisteredTempFile(dirFd_, tempName_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_; }

  /// Gives it its temporary name, unless it has one; returns the errno of a failure, 0 when
  /// none.
  int Name() {
    if (!tempName_.empty()) return 0;
    const int error = NameRegisteredTempFile(fd_, dirFd_, name_, tempName_);
    if (error != 0) tempName_.clear();
    return error;
  }

  /// Closes it; returns the errno of a failure (a write that a network file system reports
  /// late), 0 when none.
  int Close() {
    const int closed = ::close(fd_);
    fd_ = -1;
    return closed == 0 ? 0 : errno;
  }

  /// Renames it over the original; returns the errno of a failure, 0 when done.
  int Replace() {
    const int error = RenameRegisteredTempFile(dirFd_, tempName_, name_);
    if (error == 0) tempName_.clear();
    return error;
  }

 private:
  int dirFd_;
  const std::string& name_;
  int fd_ = -1;
  std::string tempName_;  // the registered name, empty while it has none
};

// Holds a read lease on a file while it is rewritten.
class ReadLease {
 public:
  explicit ReadLease(int fd) : fd_(fd), taken_(TakeReadLease(fd)) {}
  ~ReadLease() {
    if (taken_ == LeaseTaken::Held) DropReadLease(fd_);
  }
  ReadLease(const ReadLease&) = delete;
  ReadLease& operator=(const ReadLease&) = delete;

  LeaseTaken taken() const { return taken_; }

 private:
  int fd_;
  LeaseTaken taken_;
};

}  // namespace

std::string ReplaceFileSafely(const OpenedFile& file, const NewBytes& newBytes) {
  if (file.status.st_nlink > 1) return std::string(kHardLinks);
  // Who may not write the file must not replace it, though the directory would let them.
  if (::faccessat(file.dirFd, file.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == EACCES || errno == EPERM ? std::string(kNotWritable) : std::strerror(errno);
  }
  const ReadLease lease(file.fd);
  if (lease.taken() == LeaseTaken::OpenForWriting) return std::string(kOpenForWriting);
  NewFile temp(file.dirFd, file.name, file.status.st_mode);
  if (temp.fd() < 0) return Failure(kNoTempFile, errno);
  int writeError = 0;
  const std::string readFailure = newBytes([&](std::string_view bytes) {
    if (writeError == 0) writeError = WriteAll(temp.fd(), bytes);
    return writeError == 0;
  });
  if (!readFailure.empty()) return readFailure;
  if (writeError != 0) return Failure(kCannotWrite, writeError);
  if (std::string failure = Finish(temp.fd(), file.fd, file.status); !failure.empty()) {
    return failure;
  }
  if (const int error = temp.Name()) return Failure(kNoTempFile, error);
  if (const int error = temp.Close()) return Failure(kCannotWrite, error);
  if (std::string changed = ChangedSinceOpened(file); !changed.empty()) return changed;
  if (const int error = temp.Replace()) return Failure(kCannotReplace, error);
  return {};
}
