// The entry of orvelt-fmt: reads the command line and runs the mode it asks for. A closed
// pipe on standard output must fail a write, which reports it, rather than end the process
// silently, so SIGPIPE is ignored.
#include <signal.h>

#include <string>

#include "fmt/checked_output.h"
#include "fmt/command_line.h"
#include "fmt/fmt_modes.h"
#include "os/terminal.h"

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  CheckStandardOutput();
  const std::size_t argCount = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  const FmtCommand command = ParseFmtCommandLine({argv + 1, argCount});
  if (!command.error.empty()) {
    ReportError(command.error);
    EndFmt(kFmtErrorStatus);
  }
  switch (command.mode) {
    case FmtMode::Help:
      WriteOutput(kFmtUsage);
      EndFmt(0);
    case FmtMode::Version:
      WriteOutput("orvelt-fmt " + std::string(ORVELT_VERSION) + "\n");
      EndFmt(0);
    case FmtMode::Check:
      EndFmt(CheckConversions(command.files, command.options));
    case FmtMode::Diff: {
      const TerminalSetup terminal = DetectTerminal();
      EndFmt(DiffConversions(command.files, command.options,
                             {.colours = terminal.colours, .terminal = terminal.shown}));
    }
    case FmtMode::Convert:
      break;
  }
  EndFmt(WriteConversions(command.files, command.options));
}
