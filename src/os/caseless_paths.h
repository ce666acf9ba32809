// Files named in any letter case, as DOS-era sources name their include files and units: a name
// is taken as it is where the file system has it, and else matched part by part against the
// directories' entries, letter case aside. Directory listings are kept once read, so that a run
// that asks for many names in one directory reads it once; any number of threads may ask at once.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CaselessPaths {
 public:
  /// The path of `name` ("/" between its parts) under the directory `dir` ("" or "." for the
  /// current one; ignored when `name` is absolute): each part as it is when it exists, else the
  /// first entry in byte order that equals it letter case aside. Empty when there is none.
  std::string Find(std::string_view dir, std::string_view name);

 private:
  const std::vector<std::string>& Listing(const std::string& dir);

  std::mutex mutex_;
  std::unordered_map<std::string, std::vector<std::string>> listings_;  // sorted entry names
};

/// `dir` and `name` joined with a "/" ("name" alone for the current directory "" or ".").
std::string JoinPath(std::string_view dir, std::string_view name);

/// The directory part of `path`: "." when it has none.
std::string DirectoryOf(std::string_view path);
