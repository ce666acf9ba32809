// The run's inputs opened for reading, each as the walk placed it: a walked file through its
// directory's descriptor (opened without following links, kept for the next file in the same
// directory) and without following a link itself; a path named for standard output by that path;
// standard input as it is. Opening never waits: a fifo is opened without blocking and, where only
// regular files will do, refused. An input that is the file standard output writes to is refused
// too, as it would grow as it is read.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "fmt/walk.h"

/// The directory of the last walked file a worker opened, kept open for the next one.
class DirectoryCache {
 public:
  DirectoryCache() = default;
  ~DirectoryCache();
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;

  /// The descriptor of the directory `dir`, opened without following links; -1 with errno set.
  int Open(const std::shared_ptr<const std::string>& dir);

 private:
  std::shared_ptr<const std::string> dir_;
  int fd_ = -1;
};

/// Which kinds of file an input may be.
enum class SourceKinds {
  RegularOnly,     ///< For the modes that read a file as a whole unit: check, diff, write.
  RegularOrPipes,  ///< For a conversion to standard output, which streams.
};

/// One input of the run, open for reading; closed with it (unless it is standard input).
class SourceFile {
 public:
  SourceFile(const WalkItem& item, SourceKinds kinds, DirectoryCache& directories);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  /// The descriptor, -1 when it could not be opened.
  int fd() const { return fd_; }
  /// The descriptor of its directory, -1 for standard input and a path as named.
  int dirFd() const { return dirFd_; }
  /// Its status when it was opened.
  const struct stat& status() const { return status_; }
  /// Why it could not be opened, empty when it is open.
  const std::string& failure() const { return failure_; }

 private:
  std::string Open(const WalkItem& item, SourceKinds kinds, DirectoryCache& directories);

  int fd_ = -1;
  int dirFd_ = -1;
  bool owned_ = false;
  struct stat status_ {};
  std::string failure_;
};
