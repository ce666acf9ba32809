// This file implements the opening of inputs over the directory-descriptor calls of
// os/dir_files.h and fstat(2).
#include "fmt/source_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fmt/checked_output.h"
#include "os/dir_files.h"

namespace {

constexpr std::string_view kNotRegular = "not a regular file";
constexpr std::string_view kNotRegularOrPipe = "not a regular file or pipe";
constexpr std::string_view kLinkNow = "it is a symbolic link now, not the file walked";
constexpr std::string_view kDirectoryNow =
    "a directory on its path is a symbolic link or another file now, not the directory walked";
constexpr std::string_view kInputIsOutput = "input file is output file";

}  // namespace

// Closes the directory descriptor only if the last Open succeeded; after a failed Open nothing is
// held, because Open resets the cached name when the new descriptor could not be opened.
DirectoryCache::~DirectoryCache() {
  if (fd_ >= 0) ::close(fd_);
}

int DirectoryCache::Open(const std::shared_ptr<const std::string>& dir) {
  // The pointer comparison skips the string comparison when consecutive items share one directory
  // string, and an equal string in a different allocation still reuses the descriptor. The fd_
  // check comes first because dir_ is null until an open succeeds.
  if (fd_ >= 0 && (dir_ == dir || *dir_ == *dir)) return fd_;
  if (fd_ >= 0) ::close(fd_);
  dir_ = dir;
  fd_ = OpenDirectoryNoFollow(*dir);
  if (fd_ < 0) dir_.reset();
  return fd_;
}

SourceFile::SourceFile(const WalkItem& item, SourceKinds kinds, DirectoryCache& directories) {
  failure_ = Open(item, kinds, directories);
  // Only a descriptor this object opened is closed here; after any failure of an owned open, fd()
  // then reads -1.
  if (!failure_.empty() && owned_) {
    ::close(fd_);
    fd_ = -1;
  }
}

SourceFile::~SourceFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

std::string SourceFile::Open(const WalkItem& item, SourceKinds kinds, DirectoryCache& directories) {
  // Standard input is borrowed and never owned, an item without a directory opens by its path, and
  // a walked item opens by name relative to the cached directory descriptor.
  if (item.path == kStandardInputName) {
    fd_ = STDIN_FILENO;
  } else if (item.dir == nullptr) {
    fd_ = OpenPathForReading(item.path);
    if (fd_ < 0) return std::strerror(errno);
    owned_ = true;
  } else {
    dirFd_ = directories.Open(item.dir);
    if (dirFd_ < 0) {
      // The directory opens without following links, so ELOOP or ENOTDIR means a component of its
      // path was replaced after the walk.
      return errno == ELOOP || errno == ENOTDIR ? std::string(kDirectoryNow) : std::strerror(errno);
    }
    fd_ = OpenEntryForReading(dirFd_, item.name.c_str());
    if (fd_ < 0) return errno == ELOOP ? std::string(kLinkNow) : std::strerror(errno);
    owned_ = true;
  }
  if (::fstat(fd_, &status_) != 0) return std::strerror(errno);
  // The kind checks apply only to descriptors opened here; standard input is read whatever kind of
  // file it is.
  if (owned_) {
    const bool regular = S_ISREG(status_.st_mode);
    if (kinds == SourceKinds::RegularOnly && !regular) return std::string(kNotRegular);
    if (!regular && !S_ISFIFO(status_.st_mode)) {
      return S_ISDIR(status_.st_mode) ? std::strerror(EISDIR) : std::string(kNotRegularOrPipe);
    }
    // A read of a regular file never waits, whatever the flag: only a pipe needs it cleared.
    if (!regular) MakeBlocking(fd_);
  }
  // This test runs for standard input too.
  if (IsStandardOutput(status_)) return std::string(kInputIsOutput);
  return {};
}
