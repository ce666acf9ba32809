// This file implements the reading of whole inputs over open(2), fstat(2) and read(2).
#include "os/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::size_t kReadChunk = 16384;

}  // namespace

bool ReadAll(int fd, std::string& bytes, std::size_t expected) {
  std::size_t got = bytes.size();
  // One byte beyond the expected size leaves room for the read that finds the end.
  bytes.resize(got + (expected > 0 ? expected + 1 : kReadChunk));
  for (;;) {
    if (got == bytes.size()) bytes.resize(got + kReadChunk);
    const ssize_t more = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (more < 0 && errno == EINTR) continue;
    if (more <= 0) {
      bytes.resize(got);
      return more == 0;
    }
    got += static_cast<std::size_t>(more);
  }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, bool regularOnly) {
  bytes.clear();
  // When only a regular file will do, a fifo must not hold the open up waiting for a writer.
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0));
  if (fd < 0) return false;
  struct stat status;
  bool read = ::fstat(fd, &status) == 0;
  if (read && S_ISDIR(status.st_mode)) errno = EISDIR, read = false;
  if (read && regularOnly && !S_ISREG(status.st_mode)) errno = EINVAL, read = false;
  if (read) read = ReadAll(fd, bytes, static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)));
  const int error = errno;
  ::close(fd);
  errno = error;
  return read;
}
