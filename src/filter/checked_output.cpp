// This file implements the filter's output policy over the standard streams.
#include "filter/checked_output.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "os/standard_streams.h"

namespace {

// Receives the errno of a failed write to standard output, names it on standard error and ends the
// process with the filter's error status.
[[noreturn]] void FailOutput(int error) {
  ReportError(std::string("standard output: ") + std::strerror(error));
  std::exit(kFilterErrorStatus);
}

}  // namespace

void CheckStandardOutput() {
  SetStandardOutputFailureHandler(FailOutput);
}

void WriteOutput(std::string_view bytes) {
  WriteStandardOutput(bytes);
}

void ReportError(std::string_view message) {
  WriteStandardErrorLine("orvelt-filter: " + std::string(message));
}

// Standard output is flushed before std::exit so the last buffered bytes are written, and their
// failure reported, before the process ends with `status`.
void EndFilter(int status) {
  FlushStandardOutput();
  std::exit(status);
}
