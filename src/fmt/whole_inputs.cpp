// This file implements the whole inputs over the whole reads of os/whole_file.h.
#include "fmt/whole_inputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fmt/input_conversion.h"
#include "os/whole_file.h"

namespace {

// Both messages are returned as they stand, so a caller shows them as the reason a path or list is
// refused.
constexpr std::string_view kNotAFile = "not a regular file or pipe";
constexpr std::string_view kLargerThan = "larger than ";

}  // namespace

std::string ReadWholeInput(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  WholeFileRead read;
  if (path == kStandardInputName) {
    read = ReadAll(STDIN_FILENO, bytes, 0, limit) ? WholeFileRead::Read : WholeFileRead::Failed;
  } else {
    read = ReadWholeFile(path, bytes, limit);
  }
  switch (read) {
    case WholeFileRead::Read:
      return {};
    case WholeFileRead::NotAFile:
      return std::string(kNotAFile);
    case WholeFileRead::Failed:
      break;
  }
  // EFBIG from the failed read means the input passed `limit`; the shift gives whole MiB, so
  // kLargestPathList (256 << 20) reads "larger than 256 MiB".
  if (errno == EFBIG) return std::string(kLargerThan) + std::to_string(limit >> 20) + " MiB";
  return std::strerror(errno);
}
