// Whole inputs read into memory at once: the small files a run reads before it converts anything
// (a project file, a list of paths, word lists), the sources whose declarations are gathered, and
// standard input when it must be read twice.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

/// Appends everything left to read on `fd` to `bytes`, `expected` bytes being a hint of how
/// many (0 when unknown); false with errno set when a read fails (`bytes` then holds what came).
bool ReadAll(int fd, std::string& bytes, std::size_t expected = 0);

/// Replaces `bytes` with the file at `path`; a directory is refused (EISDIR), and with
/// `regularOnly` anything but a regular file is refused (EINVAL) without waiting for a writer.
/// False with errno set when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool regularOnly = false);

/// A buffer for files read whole one after another: it grows to the largest and is used again,
/// and its bytes are not zeroed before a file is read into them (for the many small files of a
/// run, filling them first cost about as much as reading them).
class FileBuffer {
 public:
  std::string_view View() const { return {bytes_.get(), size_}; }

 private:
  friend bool ReadWholeFile(const std::string& path, FileBuffer& buffer, bool regularOnly);
  void Reserve(std::size_t wanted);

  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

/// As ReadWholeFile above, into `buffer`; a regular file is taken as whole once it has given the
/// size it has, without the further read that would find its end.
bool ReadWholeFile(const std::string& path, FileBuffer& buffer, bool regularOnly = false);
