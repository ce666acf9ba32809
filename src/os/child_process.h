// Another program run to completion, for the answers orvelt-fmt asks of git: its standard output
// and standard error collected, standard input empty, and the signal settings of a fresh process
// (nothing blocked, nothing ignored), whatever this process has set for itself.
#pragma once

#include <string>
#include <vector>

struct ChildResult {
  int startError = 0;  ///< The errno of a failed start (ENOENT: no such program); 0 when it ran.
  int status = -1;     ///< Its exit status, or 128 + the signal that ended it.
  std::string out;     ///< What it wrote to standard output.
  std::string err;     ///< What it wrote to standard error.
};

/// Runs `argv[0]`, found on PATH, with the arguments `argv`, and waits for its end.
ChildResult RunChild(const std::vector<std::string>& argv);
