// This file implements the read-only file mapping over open, fstat and mmap.
#include "os/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

MappedFile::MappedFile(const std::string& path) {
  // O_NONBLOCK keeps a fifo from blocking the open until a writer appears; the type checks below
  // then reject it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    error_ = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error_ = EISDIR;
  } else if (!S_ISREG(status.st_mode)) {
    error_ = EINVAL;
  } else if (status.st_size > 0) {
    void* data =
        mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      error_ = errno;
    } else {
      data_ = data;
      size_ = static_cast<std::size_t>(status.st_size);
      madvise(data_, size_, MADV_SEQUENTIAL);
    }
  }
  // The mapping stays valid after its descriptor is closed.
  close(fd);
}

MappedFile::~MappedFile() {
  // Only a mapping that succeeded is unmapped.
  if (data_ != nullptr) munmap(data_, size_);
}
