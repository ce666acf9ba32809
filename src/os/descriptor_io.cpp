// This file implements the read and write loops over read(2) and write(2).
#include "os/descriptor_io.h"

#include <unistd.h>

#include <cerrno>

#include "os/interrupts.h"

ssize_t ReadSome(int fd, char* buffer, std::size_t capacity) {
  ssize_t got;
  while ((got = ::read(fd, buffer, capacity)) < 0 && errno == EINTR)
    EndIfInterrupted();
  return got;
}

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) {
      EndIfInterrupted();  // a terminal stopped with Ctrl-S must not hold off an interrupt
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return EIO;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}
