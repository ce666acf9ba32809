// Whole inputs read into memory at once: the small files a run reads before it converts anything
// (a project file, a list of paths, word lists), the sources whose declarations are gathered, and
// standard input when it must be read twice.
#pragma once

#include <cstddef>
#include <string>

/// Appends everything left to read on `fd` to `bytes`, `expected` bytes being a hint of how
/// many (0 when unknown); false with errno set when a read fails (`bytes` then holds what came).
bool ReadAll(int fd, std::string& bytes, std::size_t expected = 0);

/// Replaces `bytes` with the file at `path`; a directory is refused (EISDIR), and with
/// `regularOnly` anything but a regular file is refused (EINVAL) without waiting for a writer.
/// False with errno set when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool regularOnly = false);
