// This file implements the reading of whole inputs over open(2), fstat(2) and read(2).
#include "os/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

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

namespace {

// Opens `path` for a whole read and learns its size: a directory is refused (EISDIR), and with
// `regularOnly` anything but a regular file (EINVAL) without waiting for a writer. -1 with errno
// set when it cannot.
int OpenWhole(const std::string& path, bool regularOnly, struct stat& status) {
  // When only a regular file will do, a fifo must not hold the open up waiting for a writer.
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0));
  if (fd < 0) return -1;
  bool usable = ::fstat(fd, &status) == 0;
  if (usable && S_ISDIR(status.st_mode)) errno = EISDIR, usable = false;
  if (usable && regularOnly && !S_ISREG(status.st_mode)) errno = EINVAL, usable = false;
  if (usable) return fd;
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

// Closes `fd` and passes `read` on, keeping errno.
bool Closed(int fd, bool read) {
  const int error = errno;
  ::close(fd);
  errno = error;
  return read;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, bool regularOnly) {
  bytes.clear();
  struct stat status {};
  const int fd = OpenWhole(path, regularOnly, status);
  if (fd < 0) return false;
  return Closed(fd,
                ReadAll(fd, bytes, static_cast<std::size_t>(std::max<off_t>(status.st_size, 0))));
}

void FileBuffer::Reserve(std::size_t wanted) {
  if (wanted <= capacity_) return;
  const std::size_t grown = std::max(wanted, capacity_ + capacity_ / 2);
  auto larger = std::make_unique_for_overwrite<char[]>(grown);
  std::copy_n(bytes_.get(), size_, larger.get());
  bytes_ = std::move(larger);
  capacity_ = grown;
}

bool ReadWholeFile(const std::string& path, FileBuffer& buffer, bool regularOnly) {
  buffer.size_ = 0;
  struct stat status {};
  const int fd = OpenWhole(path, regularOnly, status);
  if (fd < 0) return false;
  const auto expected = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
  const bool sized = S_ISREG(status.st_mode) && expected > 0;
  // One byte beyond the expected size leaves room for a read that finds the end.
  buffer.Reserve(expected + 1);
  for (;;) {
    if (sized && buffer.size_ == expected) return Closed(fd, true);
    if (buffer.size_ == buffer.capacity_) buffer.Reserve(buffer.size_ + kReadChunk);
    const ssize_t more =
        ::read(fd, buffer.bytes_.get() + buffer.size_, buffer.capacity_ - buffer.size_);
    if (more < 0 && errno == EINTR) continue;
    if (more <= 0) return Closed(fd, more == 0);
    buffer.size_ += static_cast<std::size_t>(more);
  }
}
