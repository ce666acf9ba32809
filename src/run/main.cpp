// The program entry: closed standard descriptors get /dev/null, the console is taken from
// standard output, the termination guard becomes the first exit hook, and the run goes; every
// end of the process passes through the hooks.
#include "console/console.h"
#include "os/interrupts.h"
#include "os/process.h"
#include "os/standard_streams.h"
#include "os/terminal.h"
#include "run/exit_status.h"
#include "run/run_main.h"
#include "run/termination_guard.h"

int main(int argc, char** argv) {
  OpenMissingStandardDescriptors();
  InitConsole(DetectTerminal());
  InstallTerminationGuard();
  CatchInterrupts(EndProcess);
  // A process may be started without even a program name (argc 0); then there are no arguments.
  RunMain({argv + (argc > 0), static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)});
  EndProcess(ExitSuccess);
}
