// The process's standard output as one buffered byte stream, and standard error for one-line
// reports. Everything a program shows goes through here, so the order of the two streams on a
// shared terminal is kept: standard output is flushed before standard error.
//
// What a failed write of standard output means is the program's to say: orvelt drops it (a
// terminal that went away must not turn into a failure of the conversion), orvelt-fmt must not end
// as if it had succeeded. So the failure policy is a parameter.
#pragma once

#include <span>
#include <string_view>

/// Puts /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no file the run
/// opens later takes one of their numbers and receives what is meant for a standard stream. Call
/// first of all, before anything is opened.
void OpenMissingStandardDescriptors();

/// Called with the errno of a failed write of standard output; nullptr drops failures.
using OutputFailureHandler = void (*)(int error);

/// Sets what a failed write of standard output does (by default, nothing).
void SetStandardOutputFailureHandler(OutputFailureHandler handler);

/// Sends standard output to `fd` instead of 1 (tests point it at a file of theirs).
void SetStandardOutputFd(int fd);

/// Appends `bytes` to the buffer of standard output; writes it out when it fills.
void WriteStandardOutput(std::string_view bytes);

/// Returns room for at least `size` bytes at the end of the buffer (size at most 4096); the
/// caller fills a prefix of it and passes its length to CommitStandardOutput.
std::span<char> ReserveStandardOutput(std::size_t size);

/// Makes the first `size` bytes of the last reserved room part of the stream.
void CommitStandardOutput(std::size_t size);

/// Writes out everything buffered.
void FlushStandardOutput();

/// Flushes standard output, then writes `line` and a line feed to standard error; a failure to
/// write standard error is dropped, since nothing is left to tell it on.
void WriteStandardErrorLine(std::string_view line);
