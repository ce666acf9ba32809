// A regular file mapped read-only into memory, for a pass that reads whole files without keeping
// them: the pages belong to the file cache and go with the mapping, so reading a tree of files
// one after another holds at most one file at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class MappedFile {
 public:
  /// Maps the regular file at `path`; on failure Bytes() is empty and Error() the errno.
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  /// The file's bytes (empty for an empty file).
  std::string_view Bytes() const { return {static_cast<const char*>(data_), size_}; }
  /// 0, or the errno of the failure.
  int Error() const { return error_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  int error_ = 0;
};
