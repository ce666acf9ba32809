// This file implements the conversion of one input over read(2) and the engine's block scanner.
#include "fmt/input_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

int ConvertDescriptor(int fd, const CaseOptions& options, Conversion& conversion,
                      const ConvertedPiece& take) {
  int error = 0;
  bool stopped = false;
  // Reads up to `capacity` bytes; 0 at the end of the input, after a failure and once stopped.
  const auto read = [&](char* buffer, std::size_t capacity) -> std::size_t {
    if (error != 0 || stopped) return 0;
    ssize_t got;
    while ((got = ::read(fd, buffer, capacity)) < 0 && errno == EINTR) {
    }
    if (got >= 0) return static_cast<std::size_t>(got);
    error = errno;
    return 0;
  };
  // The bytes read and not yet converted; the engine holds back at most one block of them.
  std::string original;
  original.reserve(kBlockSize);
  ConvertStream(conversion,
                {.read =
                     [&](char* buffer, std::size_t capacity) {
                       const std::size_t got = read(buffer, capacity);
                       original.append(buffer, got);
                       return got;
                     },
                 .write =
                     [&](std::string_view converted) {
                       if (!stopped) {
                         stopped = !take(std::string_view(original).substr(0, converted.size()),
                                         converted);
                       }
                       original.erase(0, converted.size());
                     }},
                options, /*echo=*/false);
  // From a Ctrl-Z on, the rest is kept as it is, so that no byte of the input is lost.
  if (!stopped && !original.empty()) stopped = !take(original, original);
  char rest[kBlockSize];
  for (std::size_t got; (got = read(rest, sizeof rest)) > 0;)
    stopped = !take({rest, got}, {rest, got});
  return error;
}

std::string ConvertInput(std::string_view name, const CaseOptions& options,
                         const ProjectLookup* projectWords, const ConvertedPiece& take) {
  const bool standardInput = name == kStandardInputName;
  const int fd = standardInput ? STDIN_FILENO
                               : ::open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  static const std::unique_ptr<Conversion> conversion = std::make_unique<Conversion>();
  conversion->projectWords = projectWords;
  const int error = ConvertDescriptor(fd, options, *conversion, take);
  if (!standardInput) ::close(fd);
  return error != 0 ? std::strerror(error) : std::string();
}

std::string_view InputSubject(std::string_view name) {
  return name == kStandardInputName ? "standard input" : name;
}
