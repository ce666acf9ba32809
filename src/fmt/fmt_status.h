// The exit statuses of orvelt-fmt, the one list its ends choose from. A run ended by a signal
// ends with kSignalStatusBase plus the signal's number (os/interrupts.h).
#pragma once

enum FmtStatus : int {
  FmtUnchanged = 0,  ///< Nothing to change, or every change written; also --help and --version.
  FmtChanged = 1,    ///< --check or --diff found a word to change; the language server's exit
                     ///< without a shutdown request.
  FmtFailed = 2,     ///< A bad command line or project file, or a file left with an error.
};
