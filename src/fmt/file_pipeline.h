// The conversion of one file for orvelt-fmt, from its path to what the run reports: stream it
// through the engine and do what the mode says (name the file if its conversion differs, diff it
// or rewrite it; without a mode the conversions stream to standard output elsewhere, fmt_modes.h).
// Memory stays constant per file, beyond the diff that --diff prints: --check and
// --write compare the pieces as they come and stop at the first difference, and --write converts
// a file that differs a second time, straight into its temporary file. A worker runs it on one
// file at a time with a conversion of its own and prints nothing; what there is to print comes
// back in the outcome.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "convert/project_lookup.h"
#include "convert/project_words.h"
#include "convert/scanner.h"
#include "fmt/changed_words.h"
#include "fmt/input_conversion.h"
#include "fmt/line_selection.h"
#include "fmt/scope_pass.h"
#include "fmt/settings.h"
#include "fmt/source_file.h"
#include "fmt/unified_diff.h"
#include "fmt/walk.h"

/// The run as the work on each file sees it: the settings, what was gathered before the
/// conversions, and how a diff looks.
struct FmtRun {
  const FmtSettings& settings;
  const ProjectLookup* projectWords = nullptr;  ///< None when null.
  const RunScopes* scopes = nullptr;  ///< With --declared: what each file sees; else null.
  DiffLook look;
  /// Where the project words' spellings come from, for reports; none when null.
  const ProjectWords* wordOrigins = nullptr;
  /// The lines whose words may change, by file; every line of every file when null.
  const FileLines* lines = nullptr;
  /// The paths the project file excludes, passed through unchanged; none when null.
  const std::set<std::string>* excluded = nullptr;
};

/// The scopes of the file at `index` of the run set in `engines` while it lives (none without
/// scopes).
class FileScopesInUse {
 public:
  FileScopesInUse(const FmtRun& run, std::size_t index, ConversionEngines& engines);
  ~FileScopesInUse();
  FileScopesInUse(const FileScopesInUse&) = delete;
  FileScopesInUse& operator=(const FileScopesInUse&) = delete;

 private:
  std::unique_ptr<ScopeResolver> resolver_;
  ConversionEngines& engines_;
};

/// What one worker keeps from one file to the next.
struct FileWork {
  /// The engines, set for the run.
  std::unique_ptr<ConversionEngines> conversion = std::make_unique<ConversionEngines>();
  DirectoryCache directories;  ///< The directory of the last file.
};

/// What came of one file, for the one place that prints.
struct FileOutcome {
  std::string output;    ///< For standard output: a name line, a diff or a conversion.
  std::string error;     ///< Why the file could not be done; empty when it was.
  bool changed = false;  ///< Whether its conversion differs from it.
  std::vector<ChangedWord> words = {};  ///< With --check --report: every changed word.
};

/// Converts `fd` as `run` says into `take`, only the chosen lines of `path` changed when the run
/// chooses lines. Returns the errno of a failed read, 0 when none.
int ConvertForRun(int fd, const std::string& path, const FmtRun& run, ConversionEngines& conversion,
                  const ConvertedPiece& take);

/// Converts the walked file `item` (or standard input), at `index` of the run's files, in `work`
/// and does what the settings' mode (--check, --diff or --write) says with it; standard input
/// under --write is written converted to the output. A failure to find the memory for it fails
/// the file, not the run.
FileOutcome ProcessFile(const WalkItem& item, std::size_t index, const FmtRun& run, FileWork& work);
