// This file implements the conversion of one input over read(2) and the engine's block scanner.
#include "fmt/input_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

OpenInput::OpenInput(const std::string& path) {
  if (path == kStandardInputName) {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) error_ = errno;
  }
}

OpenInput::~OpenInput() {
  if (fd_ > STDIN_FILENO) ::close(fd_);
}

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
  // From a Ctrl-Z on, the rest is kept as it is, so that no byte of the input is lost.
  const auto keep = [&](std::string_view bytes) {
    if (!stopped) stopped = !take(bytes, bytes);
  };
  ConvertStream(conversion,
                {.read = read,
                 .write =
                     [&](std::string_view original, std::string_view converted) {
                       if (!stopped) stopped = !take(original, converted);
                     },
                 .afterText = keep},
                options);
  char rest[kBlockSize];
  for (std::size_t got; (got = read(rest, sizeof rest)) > 0;)
    keep({rest, got});
  return error;
}

std::string ConvertInput(std::string_view name, const CaseOptions& options, Conversion& conversion,
                         const ConvertedPiece& take) {
  const OpenInput input{std::string(name)};
  if (input.error() != 0) return std::strerror(input.error());
  const int error = ConvertDescriptor(input.fd(), options, conversion, take);
  return error != 0 ? std::strerror(error) : std::string();
}

std::string_view InputSubject(std::string_view name) {
  return name == kStandardInputName ? "standard input" : name;
}
