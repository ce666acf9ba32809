// Standard output and standard error of orvelt-fmt, over the process's one buffered standard
// output. Unlike orvelt's console, every write to standard output is checked: a program whose
// output is lost (a closed pipe, a full disk) must not end as if it had succeeded, so a failed
// write reports itself and ends the process (removing any temporary file in progress).
#pragma once

#include <sys/stat.h>

#include <string_view>

#include "fmt/fmt_status.h"

/// Why a file failed for want of memory, after its name.
inline constexpr std::string_view kOutOfMemoryReading = "out of memory while reading it";

/// Makes a failed write of standard output report itself and end the process with status 2.
void CheckStandardOutput();

/// Appends `bytes` to standard output, writing it out as the buffer fills.
void WriteOutput(std::string_view bytes);

/// Flushes standard output, then writes "orvelt-fmt: ", `message` and a line feed to standard
/// error.
void ReportError(std::string_view message);

/// Flushes standard output and ends the process with `status`.
[[noreturn]] void EndFmt(int status);

/// Whether `input` is the regular file that standard output writes to, so that converting it
/// would read what the run itself appends.
bool IsStandardOutput(const struct stat& input);
