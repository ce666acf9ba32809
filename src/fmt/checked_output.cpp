// This file implements orvelt-fmt's output policy over the standard streams.
#include "fmt/checked_output.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "fmt/temp_files.h"
#include "os/standard_streams.h"

namespace {

[[noreturn]] void FailOutput(int error) {
  ReportError(std::string("standard output: ") + std::strerror(error));
  EndRemovingTempFiles(kFmtErrorStatus);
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

void EndFmt(int status) {
  FlushStandardOutput();
  std::exit(status);
}
