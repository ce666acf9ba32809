// This file implements orvelt-fmt's output policy over the standard streams.
#include "fmt/checked_output.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fmt/temp_files.h"
#include "os/standard_streams.h"

namespace {

// Receives the errno of a failed write to standard output, names it on standard error, then ends
// through EndRemovingTempFiles with the failure status, removing any temporary file in progress.
[[noreturn]] void FailOutput(int error) {
  ReportError(std::string("standard output: ") + std::strerror(error));
  EndRemovingTempFiles(FmtFailed);
}

}  // namespace

void CheckStandardOutput() {
  SetStandardOutputFailureHandler(FailOutput);
}

void WriteOutput(std::string_view bytes) {
  WriteStandardOutput(bytes);
}

void ReportError(std::string_view message) {
  WriteStandardErrorLine("orvelt-fmt: " + std::string(message));
}

bool IsStandardOutput(const struct stat& input) {
  // Computed on the first call only; an inode of 0 marks standard output as not a regular file, or
  // fstat as failed.
  static const struct stat output = [] {
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) status.st_ino = 0;
    return status;
  }();
  // A match needs both to be regular files on the same device with the same inode; a pipe or
  // terminal never matches.
  return output.st_ino != 0 && S_ISREG(input.st_mode) && input.st_dev == output.st_dev &&
         input.st_ino == output.st_ino;
}

// Flushing before std::exit lets a failure of the last buffered bytes go through the failure
// handler.
void EndFmt(int status) {
  FlushStandardOutput();
  std::exit(status);
}
