// The inputs that orvelt-fmt reads whole before it converts anything: the project file, the word
// lists and the lists of paths. Each must be a regular file or a pipe (standard input, for a list
// of paths, may be anything that ends) and is read up to a limit, so that a device such as
// /dev/zero or a runaway file is refused with one line instead of filling the memory.
#pragma once

#include <cstddef>
#include <string>

/// The most a project file or a word list may hold.
inline constexpr std::size_t kLargestSettingsFile = 16 << 20;

/// The most a list of paths (--files-from) may hold.
inline constexpr std::size_t kLargestPathList = 256 << 20;

/// Replaces `bytes` with the input `path` ("-": standard input) of at most `limit` bytes.
/// Returns the reason it is refused ("not a regular file or pipe", "larger than 16 MiB", or the
/// system's), empty when it is read.
std::string ReadWholeInput(const std::string& path, std::string& bytes, std::size_t limit);
