// This file implements the standard streams over write(2): one buffer, no system call per byte.
#include "os/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "os/descriptor_io.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kLargestReservation = 4096;

int outputFd = STDOUT_FILENO;
OutputFailureHandler onOutputFailure = nullptr;
char buffer[kBufferSize];
std::size_t buffered = 0;

void WriteOutputFully(const char* data, std::size_t size) {
  const int error = WriteAll(outputFd, {data, size});
  if (error != 0 && onOutputFailure != nullptr) onOutputFailure(error);
}

}  // namespace

void OpenMissingStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is `fd` itself, as the ones below it are open. Without /dev/null, a
    // descriptor of the root directory with O_PATH fails every read and write alike.
    int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = ::open("/", O_PATH);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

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
  static_cast<void>(WriteAll(STDERR_FILENO, text));
}
