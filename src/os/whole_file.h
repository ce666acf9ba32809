// Whole inputs read into memory at once: the small files a run reads before it converts anything
// (a project file, a list of paths, word lists), the sources whose declarations are gathered, and
// standard input when it must be read twice. One read loop serves them all.
//
// A named input that a run reads whole is a regular file or a pipe and is read up to a limit: a
// device such as /dev/zero, or a file larger than the limit, is refused instead of filling the
// memory.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

/// No limit on the size of a whole read.
inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

/// Appends everything left to read on `fd` to `bytes`, `expected` bytes being a hint of how
/// many (0 when unknown). False with errno set when a read fails, EFBIG when more than `limit`
/// bytes come (`bytes` then holds what came).
bool ReadAll(int fd, std::string& bytes, std::size_t expected = 0,
             std::size_t limit = kNoSizeLimit);

/// How a whole read of a named file ended.
enum class WholeFileRead {
  Read,
  Failed,    ///< Opening or reading failed: errno says why (EFBIG: larger than the limit).
  NotAFile,  ///< Neither a regular file nor a pipe (a directory, a device, a socket).
};

/// Replaces `bytes` with the file at `path`, a regular file or a fifo (which waits for its
/// writer), of at most `limit` bytes.
WholeFileRead ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit);

/// A buffer for files read whole one after another: it grows to the largest and is used again,
/// and its bytes are not zeroed before a file is read into them (for the many small files of a
/// run, filling them first cost about as much as reading them).
class FileBuffer {
 public:
  std::string_view View() const { return {bytes_.get(), size_}; }

 private:
  friend bool ReadAll(int fd, FileBuffer& buffer, std::size_t size);
  friend struct FileBufferRoom;
  void Reserve(std::size_t wanted);

  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

/// Replaces what `buffer` holds with what is left to read on `fd`, the regular file of `size`
/// bytes (0 when unknown): once it has given that many it is taken as whole, without the further
/// read that would find its end. False with errno set when a read fails; std::bad_alloc when
/// the memory is not there.
bool ReadAll(int fd, FileBuffer& buffer, std::size_t size);
