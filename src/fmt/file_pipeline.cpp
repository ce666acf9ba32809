// This file implements the per-file pipeline over read(2), the engine and the safe rewrite.
#include "fmt/file_pipeline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "convert/word_tables.h"
#include "fmt/input_conversion.h"
#include "fmt/safe_write.h"

namespace {

// Reads the whole of `fd` into `bytes`; returns 0 or the errno of the failure.
int ReadAll(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[kBlockSize];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// Reads the file `path` into `bytes` with its status; returns the reason of a failure.
std::string ReadFile(const std::string& path, std::string& bytes, struct stat& status) {
  const bool standardInput = path == kStandardInputName;
  const int fd =
      standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  int error = ::fstat(fd, &status) != 0 ? errno : 0;
  if (error == 0 && !standardInput && S_ISDIR(status.st_mode)) error = EISDIR;
  if (error == 0) error = ReadAll(fd, bytes);
  if (!standardInput) ::close(fd);
  return error != 0 ? std::strerror(error) : std::string();
}

}  // namespace

void ConvertSource(std::string_view original, const FmtSettings& settings, Conversion& conversion,
                   std::string& converted) {
  const std::size_t end = std::min(original.find(kEndOfText), original.size());
  std::string_view unread = original.substr(0, end);
  converted.clear();
  converted.reserve(original.size());
  ConvertStream(conversion,
                {.read =
                     [&](char* buffer, std::size_t capacity) {
                       const std::size_t size = std::min(capacity, unread.size());
                       std::memcpy(buffer, unread.data(), size);
                       unread.remove_prefix(size);
                       return size;
                     },
                 .write = [&](std::string_view bytes) { converted += bytes; }},
                settings.caseOptions, /*echo=*/false);
  converted += original.substr(end);
}

FileOutcome ProcessFile(const std::string& path, const FmtSettings& settings, DiffLook look,
                        FileWork& work) {
  FileOutcome outcome;
  struct stat status;
  outcome.error = ReadFile(path, work.original, status);
  if (!outcome.error.empty()) return outcome;
  ConvertSource(work.original, settings, *work.conversion, work.converted);
  outcome.changed = work.converted != work.original;
  switch (settings.mode) {
    case FmtMode::Print:
      outcome.output = work.converted;
      break;
    case FmtMode::Check:
      if (outcome.changed) outcome.output = path + "\n";
      break;
    case FmtMode::Diff:
      outcome.output = UnifiedDiff(path, work.original, work.converted, look);
      break;
    case FmtMode::Write:
      if (path == kStandardInputName) {
        outcome.output = work.converted;
      } else if (outcome.changed) {
        outcome.error = ReplaceFileSafely(path, status, work.converted);
      }
      break;
  }
  return outcome;
}
