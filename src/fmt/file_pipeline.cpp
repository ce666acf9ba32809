// This file implements the per-file pipeline over open(2), the streaming conversion and the safe
// rewrite.
#include "fmt/file_pipeline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fmt/input_conversion.h"
#include "fmt/safe_write.h"

namespace {

std::string Reason(int error) {
  return error != 0 ? std::strerror(error) : std::string();
}

// Whether the conversion of `fd` differs from it, comparing the pieces as they come and stopping
// at the first difference; sets `error` to the errno of a failed read.
bool ConversionDiffers(int fd, const std::string& path, const FmtRun& run, FileWork& work,
                       int& error) {
  bool differs = false;
  error = ConvertForRun(fd, path, run, *work.conversion,
                        [&](std::string_view original, std::string_view converted) {
                          differs = original != converted;
                          return !differs;
                        });
  return error == 0 && differs;
}

// Writes the conversion of `fd` as its output.
int ConvertInto(std::string& output, int fd, const std::string& path, const FmtRun& run,
                FileWork& work) {
  return ConvertForRun(fd, path, run, *work.conversion,
                       [&](std::string_view, std::string_view converted) {
                         output += converted;
                         return true;
                       });
}

// Every word the conversion of `fd` changes, for a report; sets `error` as above.
std::vector<ChangedWord> ChangedWords(int fd, const std::string& path, const FmtRun& run,
                                      FileWork& work, int& error) {
  const SpellingSources sources(run.settings.caseOptions, run.wordOrigins);
  ChangedWordFinder finder(sources);
  error = ConvertForRun(fd, path, run, *work.conversion,
                        [&](std::string_view original, std::string_view converted) {
                          finder.Add(original, converted);
                          return true;
                        });
  return finder.Finish();
}

// Rewrites the regular file open as `fd` at `path` when its conversion differs from it.
FileOutcome Rewrite(const std::string& path, int fd, const FmtRun& run, FileWork& work) {
  FileOutcome outcome;
  struct stat status;
  if (::fstat(fd, &status) != 0) return {.output = {}, .error = Reason(errno)};
  int error = S_ISDIR(status.st_mode) ? EISDIR : 0;
  outcome.changed = error == 0 && ConversionDiffers(fd, path, run, work, error);
  if (error != 0 || !outcome.changed) {
    outcome.error = Reason(error);
    return outcome;
  }
  // Only a file that differs is read a second time, converted straight into the new file.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    outcome.error = Reason(errno);
    return outcome;
  }
  outcome.error =
      ReplaceFileSafely(path, status, [&](const std::function<bool(std::string_view)>& write) {
        return Reason(ConvertForRun(
            fd, path, run, *work.conversion,
            [&](std::string_view, std::string_view converted) { return write(converted); }));
      });
  return outcome;
}

}  // namespace

int ConvertForRun(int fd, const std::string& path, const FmtRun& run, Conversion& conversion,
                  const ConvertedPiece& take) {
  static const LineSelection kNoLine;
  const CaseOptions& options = run.settings.caseOptions;
  const bool excluded = run.excluded != nullptr && run.excluded->contains(path);
  if (run.lines == nullptr && !excluded) return ConvertDescriptor(fd, options, conversion, take);
  return ConvertDescriptor(fd, options, conversion,
                           KeepLines(excluded ? kNoLine : run.lines->Of(path), take));
}

FileOutcome ProcessFile(const std::string& path, const FmtRun& run, FileWork& work) {
  const FmtSettings& settings = run.settings;
  work.conversion->projectWords = run.projectWords;
  // A file none of whose lines may change has nothing to check, show or rewrite.
  if (run.lines != nullptr && run.lines->Of(path).Empty() && settings.mode != FmtMode::Print &&
      path != kStandardInputName) {
    return {};
  }
  const OpenInput input(path);
  if (input.error() != 0) return {.output = {}, .error = Reason(input.error())};
  const bool standardInput = path == kStandardInputName;
  FileOutcome outcome;
  int error = 0;
  switch (settings.mode) {
    case FmtMode::Print:  // streamed to standard output without the pipeline
    case FmtMode::Check:
      if (settings.report) {
        outcome.words = ChangedWords(input.fd(), path, run, work, error);
        outcome.changed = !outcome.words.empty();
        break;
      }
      outcome.changed = ConversionDiffers(input.fd(), path, run, work, error);
      if (outcome.changed) outcome.output = std::string(ShownPath(path, settings)) + "\n";
      break;
    case FmtMode::Diff: {
      UnifiedDiff diff(ShownPath(path, settings), run.look);
      error = ConvertForRun(input.fd(), path, run, *work.conversion,
                            [&](std::string_view original, std::string_view converted) {
                              diff.Add(original, converted);
                              return true;
                            });
      if (error == 0) outcome.output = diff.Finish();
      outcome.changed = !outcome.output.empty();
      break;
    }
    case FmtMode::Write:
      if (!standardInput) return Rewrite(path, input.fd(), run, work);
      error = ConvertInto(outcome.output, input.fd(), path, run, work);
      break;
  }
  if (error != 0) return {.output = {}, .error = Reason(error)};
  return outcome;
}
