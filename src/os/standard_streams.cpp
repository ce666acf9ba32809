// This file implements the standard streams over write(2): one buffer, no system call per byte.
#include "os/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "os/interrupts.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kLargestReservation = 4096;

int outputFd = STDOUT_FILENO;
OutputFailureHandler onOutputFailure = nullptr;
char buffer[kBufferSize];
std::size_t buffered = 0;

// Returns 0, or the errno of the write that failed.
int WriteFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) {
      EndIfInterrupted();  // a terminal stopped with Ctrl-S must not hold off an interrupt
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

void WriteOutputFully(const char* data, std::size_t size) {
  const int error = WriteFully(outputFd, data, size);
  if (error != 0 && onOutputFailure != nullptr) onOutputFailure(error);
}

}  // namespace

void SetStandardOutputFailureHandler(OutputFailureHandler handler) {
  onOutputFailure = handler;
}

void SetStandardOutputFd(int fd) {
  FlushStandardOutput();
  outputFd = fd;
}

void WriteStandardOutput(std::string_view bytes) {
  if (bytes.empty()) return;  // its data may be null, which memcpy must not see
  if (bytes.size() > kBufferSize - buffered) {
    FlushStandardOutput();
    if (bytes.size() > kBufferSize) {
      WriteOutputFully(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer + buffered, bytes.data(), bytes.size());
  buffered += bytes.size();
}

std::span<char> ReserveStandardOutput(std::size_t size) {
  if (size > kLargestReservation) size = kLargestReservation;
  if (kBufferSize - buffered < size) FlushStandardOutput();
  return {buffer + buffered, kBufferSize - buffered};
}

void CommitStandardOutput(std::size_t size) {
  buffered += size;
}

void FlushStandardOutput() {
  const std::size_t size = buffered;
  buffered = 0;  // before writing, so that a failure report does not flush it again
  WriteOutputFully(buffer, size);
}

void WriteStandardErrorLine(std::string_view line) {
  FlushStandardOutput();
  std::string text(line);
  text += '\n';
  static_cast<void>(WriteFully(STDERR_FILENO, text.data(), text.size()));
}
