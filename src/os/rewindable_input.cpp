// This file implements the copy of standard input over read(2), memfd_create and dup2.
#include "os/rewindable_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include "os/descriptor_io.h"
#include "os/whole_file.h"

std::optional<std::string> MakeStandardInputRewindable() {
  std::string bytes;
  if (!ReadAll(STDIN_FILENO, bytes)) return std::nullopt;
  const int copy = ::memfd_create("standard input", MFD_CLOEXEC);
  if (copy < 0) return std::nullopt;
  const bool replaced = WriteAll(copy, bytes) == 0 && ::lseek(copy, 0, SEEK_SET) == 0 &&
                        ::dup2(copy, STDIN_FILENO) == STDIN_FILENO;
  ::close(copy);
  if (!replaced) return std::nullopt;
  return bytes;
}
