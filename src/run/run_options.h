// The options of one run, taken from the command line once: the file loop's (which hold the case
// rules') and the listing. All six start false.
#pragma once

#include "files/process_files.h"

struct RunOptions : FileOptions {
  bool OptList = false;  ///< -L: list the known words after any other operation.
};

/// Sets the option named by `letter`, in either letter case; returns false for any other
/// character.
bool SetOption(char letter, RunOptions& options);
