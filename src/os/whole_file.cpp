// This file implements the reading of whole inputs over open(2), fstat(2) and one read loop.
#include "os/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "os/descriptor_io.h"
#include "os/interrupts.h"

namespace {

constexpr std::size_t kReadChunk = 16384;

// The room of a std::string for the read loop: its size is its room, cut back at the end.
struct StringRoom {
  std::string& bytes;
  char* Data() { return bytes.data(); }
  std::size_t Capacity() const { return bytes.size(); }
  void Grow(std::size_t wanted) { bytes.resize(std::max(wanted, bytes.size())); }
  void End(std::size_t size) { bytes.resize(size); }
};

// The one read loop: fills `room` from `got` on until the input ends, or until it has given
// `exact` bytes when that is not 0; more than `limit` bytes fail with EFBIG.
template <typename Room>
bool ReadLoop(int fd, Room& room, std::size_t got, std::size_t expected, std::size_t exact,
              std::size_t limit) {
  // One byte beyond the limit tells a file larger than it; one beyond the expected size leaves
  // room for the read that finds the end.
  const std::size_t most = limit == kNoSizeLimit ? limit : limit + 1;
  const std::size_t start = got;
  room.Grow(got + std::min(expected > 0 ? expected + 1 : kReadChunk, most));
  bool read = true;
  for (;;) {
    if (exact > 0 && got - start == exact) break;
    if (got == room.Capacity()) room.Grow(got + kReadChunk);
    const std::size_t wanted = std::min(room.Capacity() - got, most - (got - start));
    const ssize_t more = ReadSome(fd, room.Data() + got, wanted);
    if (more <= 0) {
      read = more == 0;
      break;
    }
    got += static_cast<std::size_t>(more);
    if (got - start > limit) {
      errno = EFBIG;
      read = false;
      break;
    }
  }
  room.End(got);
  return read;
}

// Closes `fd` and passes `result` on, keeping errno.
template <typename Result>
Result Closed(int fd, Result result) {
  const int error = errno;
  ::close(fd);
  errno = error;
  return result;
}

}  // namespace

struct FileBufferRoom {
  FileBuffer& buffer;
  char* Data() { return buffer.bytes_.get(); }
  std::size_t Capacity() const { return buffer.capacity_; }
  void Grow(std::size_t wanted) { buffer.Reserve(wanted); }
  void End(std::size_t size) { buffer.size_ = size; }
};

bool ReadAll(int fd, std::string& bytes, std::size_t expected, std::size_t limit) {
  StringRoom room{bytes};
  return ReadLoop(fd, room, bytes.size(), expected, 0, limit);
}

WholeFileRead ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  // The kind is known before the open, which for a fifo waits for a writer and for a device may
  // act; the open descriptor is checked again, in case the name changed in between.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return WholeFileRead::Failed;
  const auto readable = [](const struct stat& s) {
    return S_ISREG(s.st_mode) || S_ISFIFO(s.st_mode);
  };
  if (!readable(status)) return WholeFileRead::NotAFile;
  int fd;
  while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) < 0 && errno == EINTR)
    EndIfInterrupted();
  if (fd < 0) return WholeFileRead::Failed;
  if (::fstat(fd, &status) != 0) return Closed(fd, WholeFileRead::Failed);
  if (!readable(status)) return Closed(fd, WholeFileRead::NotAFile);
  const auto size = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
  if (S_ISREG(status.st_mode) && size > limit) {
    errno = EFBIG;
    return Closed(fd, WholeFileRead::Failed);
  }
  const bool read = ReadAll(fd, bytes, size, limit);
  return Closed(fd, read ? WholeFileRead::Read : WholeFileRead::Failed);
}

void FileBuffer::Reserve(std::size_t wanted) {
  if (wanted <= capacity_) return;
  const std::size_t grown = std::max(wanted, capacity_ + capacity_ / 2);
  auto larger = std::make_unique_for_overwrite<char[]>(grown);
  std::copy_n(bytes_.get(), size_, larger.get());
  bytes_ = std::move(larger);
  capacity_ = grown;
}

bool ReadAll(int fd, FileBuffer& buffer, std::size_t size) {
  buffer.size_ = 0;
  FileBufferRoom room{buffer};
  return ReadLoop(fd, room, 0, size, size, kNoSizeLimit);
}
