// The settings of one orvelt-fmt run: what the command line and the project file ask for. The entry
// builds this one value from the two (command_line.h, project_file.h) before anything else
// happens; from then on every step reads it and none changes it. It owns nothing but data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/case_rules.h"
#include "convert/dialects.h"
#include "fmt/line_selection.h"
#include "fmt/word_report.h"

/// What the run does with each file's conversion.
enum class FmtMode {
  Print,  ///< Write the conversion to standard output.
  Check,  ///< Name each file whose conversion differs.
  Diff,   ///< Show a unified diff of each file whose conversion differs.
  Write,  ///< Rewrite each file whose conversion differs.
};

/// The extensions the walk takes when the project file names none, compared in any letter case.
inline const std::vector<std::string> kDefaultExtensions = {".pas", ".pp",  ".inc",
                                                            ".dpr", ".dpk", ".lpr"};

struct FmtSettings {
  // What the conversion does.
  CaseOptions caseOptions;            ///< -U, -F and -R.
  Dialect dialect = kDefaultDialect;  ///< --dialect: the words it knows and how it reads a text.
  /// --classic: orvelt's conversion, which changes words in (* *) comments and asm bodies too;
  /// else only the code's words change.
  bool classic = false;

  // What the run does and with how many threads.
  FmtMode mode = FmtMode::Print;
  bool nulListing = false;  ///< -z: --check lists each name raw, ended by a NUL byte.
  unsigned jobs = 1;        ///< At least 1.
  bool quiet = false;       ///< --quiet: print only errors on standard error.
  bool verbose = false;     ///< --verbose: name each file and what came of it on standard error.
  /// --report: one finding per changed word, in this format, instead of one path per file.
  std::optional<ReportFormat> report;

  // Which lines may change; every line unless one of these is given.
  std::vector<LineRange> lines;  ///< --lines A:B (repeatable), for one input.
  bool changed = false;          ///< --changed or --changed-since: the lines git sees changed.
  std::string changedSince;      ///< --changed-since REV; empty: against HEAD.

  // Where the files come from.
  std::vector<std::string> paths;  ///< Files and directories as named, then those of filesFrom.
  std::string filesFrom;           ///< --files-from: a list of paths ("-": standard input).
  /// --stdin-filename: standard input stands for this file, for the project file, excludes,
  /// names in reports and declarations; empty when not given.
  std::string stdinFilename;
  bool nulSeparated = false;  ///< -0: that list is separated by NUL bytes.

  // The walk of a directory, as the project file sets it.
  std::vector<std::string> extensions = kDefaultExtensions;  ///< Each with its leading ".".
  std::vector<std::string> exclude;  ///< .gitignore patterns anchored at projectDir.
  bool noIgnore = false;             ///< --no-ignore: walk what git ignores too.
  std::string projectFile;           ///< The project file read; empty when none.
  std::string projectDir;            ///< Its directory, absolute; empty when none.

  // Project words, known before the built-in table.
  bool declared = false;  ///< --declared: each name as the declaration its scopes give it.
  std::vector<std::string> declaredIn;        ///< --declared-in and `declared-in`: library sources.
  std::vector<std::string> wordFiles;         ///< --words FILE: they win over the project file's.
  std::vector<std::string> projectWordFiles;  ///< The project file's `word-files`.
  std::vector<std::pair<std::string, std::size_t>> words;  ///< `words`, with their lines.
  bool listWords = false;  ///< --list-words: list what the run adds or changes, convert nothing.
};

/// The path that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

/// The name the run shows for `path`: --stdin-filename's for standard input, else the path.
inline std::string_view ShownPath(std::string_view path, const FmtSettings& settings) {
  return path == kStandardInputName && !settings.stdinFilename.empty() ? settings.stdinFilename
                                                                       : path;
}

/// Why a dialect's name is refused, after the name: "is not a known dialect (tp55, ...)".
inline std::string UnknownDialect() {
  return "is not a known dialect (" + KnownDialectNames() + ")";
}
