// Reading and writing a descriptor as every part of both programs wants it: a call interrupted
// by a signal asks whether the run ends (os/interrupts.h) and otherwise goes on, and a short write
// goes on where it stopped. The one place for these loops, so that no caller gets them wrong.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

/// Reads up to `capacity` bytes with one read(2) that succeeds or fails; returns the count (0
/// at the end of the input), or -1 with errno set.
ssize_t ReadSome(int fd, char* buffer, std::size_t capacity);

/// Writes all of `data`; returns 0, or the errno of the write that failed (EIO for a write that
/// took nothing). After a failure the bytes that were not written are dropped.
int WriteAll(int fd, std::string_view data);
