// The conversion of one file for orvelt-fmt, from its path to what the run reports: stream it
// through the engine and do what the mode says (name the file if its conversion differs, diff it
// or rewrite it). Memory stays constant per file, beyond the diff that --diff prints: --check and
// --write compare the pieces as they come and stop at the first difference, and --write converts
// a file that differs a second time, straight into its temporary file. A worker runs it on one
// file at a time with a conversion of its own and prints nothing; what there is to print comes
// back in the outcome.
#pragma once

#include <memory>
#include <string>

#include "convert/scanner.h"

#include "fmt/settings.h"
#include "fmt/unified_diff.h"

/// What one worker keeps from one file to the next.
struct FileWork {
  std::unique_ptr<Conversion> conversion = std::make_unique<Conversion>();  ///< The engine's.
};

/// What came of one file, for the one place that prints.
struct FileOutcome {
  std::string output;    ///< For standard output: a name line, a diff or a conversion.
  std::string error;     ///< Why the file could not be done; empty when it was.
  bool changed = false;  ///< Whether its conversion differs from it.
};

/// Converts the file `path` ("-": standard input) in `work` and does what `settings.mode` says
/// with it; standard input is written converted to the output under --write and without a mode.
FileOutcome ProcessFile(const std::string& path, const FmtSettings& settings, DiffLook look,
                        FileWork& work);
