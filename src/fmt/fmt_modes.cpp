// This file implements the modes over the streaming conversion and the parallel pipeline.
#include "fmt/fmt_modes.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "fmt/checked_output.h"
#include "fmt/file_pipeline.h"
#include "fmt/input_conversion.h"
#include "fmt/parallel_run.h"
#include "fmt/source_file.h"
#include "fmt/word_report.h"

namespace {

constexpr std::string_view kRewritten = ": rewritten";
constexpr std::string_view kWouldChange = ": would change";
constexpr std::string_view kLeftUnchanged = ": unchanged";

// What came of the files of a run, for the summary of --write.
struct Tally {
  std::size_t changed = 0, unchanged = 0, failed = 0;
};

// "3 files rewritten, 10 unchanged, 1 left with an error".
std::string WriteSummary(const Tally& tally) {
  const std::size_t files = tally.changed + tally.unchanged + tally.failed;
  std::string line = std::to_string(tally.changed) + (tally.changed == 1 ? " file" : " files") +
                     " rewritten, " + std::to_string(tally.unchanged) + " unchanged";
  if (tally.failed > 0) line += ", " + std::to_string(tally.failed) + " left with an error";
  return line + " (of " + std::to_string(files) + ")";
}

// The status of the files so far after one more: an error outweighs a change.
int Worse(int status, bool failed, bool changed) {
  return std::max<int>(status, failed ? FmtFailed : changed ? FmtChanged : FmtUnchanged);
}

}  // namespace

int PrintConversions(const FmtRun& run) {
  int status = FmtUnchanged;
  const std::unique_ptr<ConversionEngines> conversion = std::make_unique<ConversionEngines>();
  conversion->Set(run.settings, run.projectWords);
  DirectoryCache directories;  // unused: named paths are opened as they are named
  for (std::size_t index = 0; index < run.settings.paths.size(); ++index) {
    const std::string& path = run.settings.paths[index];
    const FileScopesInUse scopes(run, index, *conversion);
    const SourceFile source({.path = path}, SourceKinds::RegularOrPipes, directories);
    std::string failure = source.failure();
    if (failure.empty()) {
      const int error = ConvertForRun(source.fd(), path, run, *conversion,
                                      [](std::string_view, std::string_view converted) {
                                        WriteOutput(converted);
                                        return true;
                                      });
      if (error != 0) failure = std::strerror(error);
    }
    if (!failure.empty()) ReportError(InputSubject(path) + ": " + failure);
    status = Worse(status, !failure.empty(), false);
  }
  return status;
}

int RunMode(std::span<const WalkItem> items, const FmtRun& run) {
  const FmtSettings& settings = run.settings;
  const bool reportChanges = settings.mode == FmtMode::Check || settings.mode == FmtMode::Diff;
  int status = FmtUnchanged;
  Tally tally;
  std::optional<WordReport> report;
  if (settings.report) {
    report.emplace(*settings.report);
    WriteOutput(report->Begin());
  }
  RunInOrder<FileWork>(
      items.size(), settings.jobs,
      [&](std::size_t index, FileWork& work) {
        const WalkItem& item = items[index];
        if (!item.IsFile()) return FileOutcome{.output = {}, .error = item.error};
        return ProcessFile(item, index, run, work);
      },
      [&](std::size_t index, FileOutcome& outcome) {
        const WalkItem& item = items[index];
        if (!item.notice.empty()) {  // no file of the run, only a line in its place
          ReportError(InputSubject(item.path) + ": " + item.notice);
          return;
        }
        WriteOutput(outcome.output);
        if (report) WriteOutput(report->File(ShownPath(item.path, settings), outcome.words));
        if (!outcome.error.empty()) ReportError(InputSubject(item.path) + ": " + outcome.error);
        status = Worse(status, !outcome.error.empty(), reportChanges && outcome.changed);
        const bool failed = !outcome.error.empty();
        ++(failed ? tally.failed : outcome.changed ? tally.changed : tally.unchanged);
        if (settings.verbose && !failed) {
          const std::string_view what = !outcome.changed                  ? kLeftUnchanged
                                        : settings.mode == FmtMode::Write ? kRewritten
                                                                          : kWouldChange;
          ReportError(InputSubject(item.path) + std::string(what));
        }
      });
  if (report) WriteOutput(report->End());
  // A person at a terminal sees what a rewrite did; a script sees only what went wrong.
  if (settings.mode == FmtMode::Write && !settings.quiet &&
      (settings.verbose || ::isatty(STDERR_FILENO) == 1)) {
    ReportError(WriteSummary(tally));
  }
  return status;
}
