// This file implements the exit-hook chain and the run-time failure report.
#include "os/process.h"

#include <cstdlib>
#include <string>

#include "os/interrupts.h"
#include "os/io_codes.h"
#include "os/standard_streams.h"

namespace {

// Head of the hook chain. A hook that wants the earlier hooks to run puts back, with SetExitHook,
// the one that CurrentExitHook returned before it installed itself.
ExitHook exitHook = nullptr;

}  // namespace

ExitHook CurrentExitHook() {
  return exitHook;
}

void SetExitHook(ExitHook hook) {
  exitHook = hook;
}

void EndProcess(int status) {
  MarkProcessEnding();
  if (const int signal = CaughtSignal()) status = kSignalStatusBase + signal;
  TakePendingIoCode();
  // The head is read again after each hook returns, so the loop goes on only with what that hook
  // left there.
  while (ExitHook hook = exitHook) {
    exitHook = nullptr;
    hook();
  }
  FlushStandardOutput();
  std::exit(status);
}

void FailIoChecked(std::string_view operation, int code) {
  std::string line = "ORVELT: run-time error: ";
  line += operation;
  line += " failed: ";
  line += IoMessage(code);
  line += " (" + std::to_string(code) + ")";
  WriteStandardErrorLine(line);
  EndProcess(kRunTimeFailureStatus);
}
