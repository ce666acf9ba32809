// This file implements the rewrite over a registered temporary file, fsync(2) and rename(2).
#include "fmt/safe_write.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "fmt/temp_files.h"

namespace {

constexpr std::string_view kHardLinks = "has several hard links, which a rewrite would split";
constexpr std::string_view kNoTempFile = "cannot create a file beside it: ";
constexpr std::string_view kCannotWrite = "cannot write the new text: ";
constexpr std::string_view kCannotReplace = "cannot replace it: ";

std::atomic<unsigned> tempCounter{0};

// Returns 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Gives the file `fd` the ownership and permissions of `original`, and flushes it.
int FinishTempFile(int fd, const struct stat& original) {
  // Not every process may give a file away; the group alone is the next best thing.
  if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), original.st_gid));
  }
  if (::fchmod(fd, original.st_mode & 07777) != 0) return errno;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// The real path of `path`, so that a named link has its target rewritten, not replaced.
std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  return real ? std::string(real.get()) : path;
}

}  // namespace

std::string ReplaceFileSafely(const std::string& path, const struct stat& original,
                              const NewBytes& newBytes) {
  if (original.st_nlink > 1) return std::string(kHardLinks);
  const std::string target = RealPath(path);
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // Cut so that the temporary name stays within the 255 bytes of a file name.
  const std::string name =
      (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    tempPath = dir + "." + name + ".orvelt-" + std::to_string(::getpid()) + "-" +
               std::to_string(tempCounter++);
    fd = CreateRegisteredTempFile(tempPath);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return std::string(kNoTempFile) + std::strerror(errno);
  int writeError = 0;
  const std::string readFailure = newBytes([&](std::string_view bytes) {
    if (writeError == 0) writeError = WriteAll(fd, bytes);
    return writeError == 0;
  });
  if (writeError == 0 && readFailure.empty()) writeError = FinishTempFile(fd, original);
  const int closeError = ::close(fd) != 0 ? errno : 0;
  if (!readFailure.empty()) {
    RemoveRegisteredTempFile(tempPath);
    return readFailure;
  }
  if (writeError != 0 || closeError != 0) {
    RemoveRegisteredTempFile(tempPath);
    return std::string(kCannotWrite) + std::strerror(writeError != 0 ? writeError : closeError);
  }
  if (const int error = RenameRegisteredTempFile(tempPath, target)) {
    RemoveRegisteredTempFile(tempPath);
    return std::string(kCannotReplace) + std::strerror(error);
  }
  return {};
}
