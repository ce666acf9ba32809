// The conversion of one file for orvelt-fmt, from its path to what the run reports: read it
// whole, convert it, and do what the mode says (keep the conversion, name the file, diff it or
// rewrite it). A worker runs it on one file at a time with buffers of its own and prints nothing;
// what there is to print comes back in the outcome.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "convert/scanner.h"

#include "fmt/settings.h"
#include "fmt/unified_diff.h"

/// What one worker keeps from one file to the next.
struct FileWork {
  std::unique_ptr<Conversion> conversion = std::make_unique<Conversion>();  ///< The engine's.
  std::string original;   ///< The bytes of the file in hand.
  std::string converted;  ///< Its conversion.
};

/// What came of one file, for the one place that prints.
struct FileOutcome {
  std::string output;    ///< For standard output: the conversion, a name line or a diff.
  std::string error;     ///< Why the file could not be done; empty when it was.
  bool changed = false;  ///< Whether its conversion differs from it.
};

/// Converts `original` into `converted`: the text before its first Ctrl-Z as the engine converts
/// it, and the Ctrl-Z with everything after it as it is, so that no byte is lost.
void ConvertSource(std::string_view original, const FmtSettings& settings, Conversion& conversion,
                   std::string& converted);

/// Reads the file `path` ("-": standard input), converts it into `work` and does what
/// `settings.mode` says with it.
FileOutcome ProcessFile(const std::string& path, const FmtSettings& settings, DiffLook look,
                        FileWork& work);
