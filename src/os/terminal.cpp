// This file implements the detection of the terminal on standard output.
#include "os/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

TerminalSetup DetectTerminal() {
  TerminalSetup detected;
  detected.shown = ::isatty(STDOUT_FILENO) == 1;
  const char* noColour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  // Colours need a terminal first, and a NO_COLOR that is set but empty does not turn them off.
  detected.colours = detected.shown && !(noColour != nullptr && *noColour != '\0') &&
                     !(term != nullptr && std::strcmp(term, "dumb") == 0);
  struct winsize window;
  // A failed ioctl, as on a pipe or a file, leaves the width at 1.
  detected.width = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 ? window.ws_col : 1;
  return detected;
}
