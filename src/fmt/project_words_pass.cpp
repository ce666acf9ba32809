// This file implements the gathering pass over the word lists and the files' declarations.
#include "fmt/project_words_pass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "convert/declarations.h"
#include "fmt/input_conversion.h"
#include "fmt/parallel_run.h"
#include "os/rewindable_input.h"

namespace {

// A worker's buffer for the file in hand: it grows to the largest file and is used again.
struct ReadBuffer {
  std::string bytes;
};

// Reads the file at `path` into `bytes`, only a regular file with `regularOnly` (a source named
// as a fifo is left for the conversion to read); false with errno set when it cannot.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool regularOnly) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status;
  bool read = ::fstat(fd, &status) == 0;
  if (read && S_ISDIR(status.st_mode)) errno = EISDIR, read = false;
  if (read && regularOnly && !S_ISREG(status.st_mode)) errno = EINVAL, read = false;
  if (read) bytes.resize(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)));
  std::size_t got = 0;
  while (read) {
    if (got == bytes.size()) bytes.resize(got + 16384);  // grown since fstat
    const ssize_t more = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (more < 0 && errno == EINTR) continue;
    if (more <= 0) {
      read = more == 0;
      break;
    }
    got += static_cast<std::size_t>(more);
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  bytes.resize(got);
  return read;
}

// The names one file declares, in order, with their lines.
using FileDeclarations = std::vector<std::pair<std::string, std::size_t>>;

FileDeclarations DeclarationsOf(std::string_view text) {
  FileDeclarations declared;
  ReadDeclarations(text, [&declared](std::string_view name, std::size_t line) {
    declared.emplace_back(name, line);
  });
  return declared;
}

// Standard input, which the conversion reads after this pass, was made rewindable before it.
FileDeclarations ReadFileDeclarations(const WalkItem& item, std::string_view standardInput,
                                      std::string& buffer) {
  if (!item.error.empty()) return {};
  if (item.path == kStandardInputName) return DeclarationsOf(standardInput);
  if (!ReadWholeFile(item.path, buffer, /*regularOnly=*/true)) return {};
  return DeclarationsOf(buffer);
}

}  // namespace

std::string GatherProjectWords(const FmtSettings& settings, std::span<const WalkItem> items,
                               ProjectWords& words) {
  std::string list;
  for (const std::string& listPath : settings.wordFiles) {
    if (!ReadWholeFile(listPath, list, /*regularOnly=*/false)) {
      return listPath + ": " + std::strerror(errno);
    }
    if (auto refusal = words.AddWordList(listPath, list)) return *refusal;
  }
  if (!settings.words.empty()) {
    if (auto refusal = words.AddWords(settings.projectFile, settings.words)) return *refusal;
  }
  if (settings.dialect == kDialectTp7) words.AddTp7Dialect();
  if (!settings.declared) return {};
  // Standard input is read once here, whole, and again by the conversion.
  std::string standardInput;
  const bool readsStandardInput = std::ranges::any_of(
      items, [](const WalkItem& item) { return item.path == kStandardInputName; });
  if (readsStandardInput) {
    if (std::optional<std::string> bytes = MakeStandardInputRewindable()) {
      standardInput = std::move(*bytes);
    }
  }
  RunInOrder<ReadBuffer>(
      items.size(), settings.jobs,
      [&](std::size_t index, ReadBuffer& buffer) {
        return ReadFileDeclarations(items[index], standardInput, buffer.bytes);
      },
      [&items, &words](std::size_t index, FileDeclarations& declared) {
        for (const auto& [name, line] : declared)
          words.AddDeclaration(name, items[index].path, line);
      });
  return {};
}
