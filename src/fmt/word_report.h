// The reports of --check --report FORMAT: one finding per changed word instead of one path per
// file, for compilers' readers, scripts, GitHub Actions and code-scanning tools.
//
// - text: "PATH:LINE:COL: 'writeln' -> 'Writeln' (ORIGIN)", columns in bytes, as compilers print;
// - json: one array of objects with path, line, column (in bytes), word, spelling and source;
// - github: workflow commands, "::warning file=PATH,line=L,col=C,...::MESSAGE";
// - sarif: a SARIF 2.1.0 log with a rule per kind of change and a fix for every result.
// github and sarif count columns in characters, as those formats do. A report is written piece by
// piece as the files come, so its memory follows one file's findings, not the run's.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fmt/changed_words.h"

enum class ReportFormat { Text, Json, Github, Sarif };

/// The names of the formats, as --report takes them.
inline constexpr std::string_view kReportFormatNames = "text, json, github, sarif";

/// The format named `name`; none for an unknown name.
std::optional<ReportFormat> FindReportFormat(std::string_view name);

/// One run's report.
class WordReport {
 public:
  explicit WordReport(ReportFormat format) : format_(format) {}

  /// What comes before the first finding.
  std::string Begin() const;
  /// The findings of the file `path`, in the order they stand.
  std::string File(std::string_view path, std::span<const ChangedWord> words);
  /// What comes after the last finding.
  std::string End() const;

 private:
  ReportFormat format_;
  bool first_ = true;  // no finding written yet (JSON and SARIF separate them by commas)
};

/// The message of a finding: "'writeln' -> 'Writeln' (built-in table)".
std::string FindingMessage(const ChangedWord& word);
