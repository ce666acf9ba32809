// This file implements the per-file pipeline over the opened source, the streaming conversion and
// the safe rewrite.
#include "fmt/file_pipeline.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "fmt/checked_output.h"
#include "fmt/input_conversion.h"
#include "fmt/safe_write.h"
#include "os/quoted_name.h"

namespace {

// Why a file's diff is refused.
std::string LineTooLong() {
  return "a line longer than " + std::to_string(kLongestDiffLine >> 20) +
         " MiB, too long to show in a diff";
}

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
  const SpellingSources sources(run.settings.caseOptions, run.wordOrigins,
                                work.conversion->Scopes());
  ChangedWordFinder finder(sources);
  error = ConvertForRun(fd, path, run, *work.conversion,
                        [&](std::string_view original, std::string_view converted) {
                          finder.Add(original, converted);
                          return true;
                        });
  return finder.Finish();
}

// The line that --check prints for the file `path`: quoted where it must be, or raw and ended by
// a NUL byte with -z.
std::string CheckLine(const std::string& path, const FmtSettings& settings) {
  const std::string_view shown = ShownPath(path, settings);
  if (settings.nulListing) return std::string(shown) + '\0';
  return QuoteName(shown) + "\n";
}

// Rewrites the walked file `item`, open as `source`, when its conversion differs from it.
FileOutcome Rewrite(const WalkItem& item, const SourceFile& source, const FmtRun& run,
                    FileWork& work) {
  FileOutcome outcome;
  int error = 0;
  outcome.changed = ConversionDiffers(source.fd(), item.path, run, work, error);
  if (error != 0 || !outcome.changed) {
    outcome.error = Reason(error);
    return outcome;
  }
  // Only a file that differs is read a second time, converted straight into the new file.
  if (::lseek(source.fd(), 0, SEEK_SET) != 0) {
    outcome.error = Reason(errno);
    return outcome;
  }
  const OpenedFile file = {
      .dirFd = source.dirFd(), .name = item.name, .fd = source.fd(), .status = source.status()};
  outcome.error = ReplaceFileSafely(file, [&](const std::function<bool(std::string_view)>& write) {
    return Reason(ConvertForRun(
        source.fd(), item.path, run, *work.conversion,
        [&](std::string_view, std::string_view converted) { return write(converted); }));
  });
  return outcome;
}

FileOutcome ProcessOpened(const WalkItem& item, const SourceFile& source, const FmtRun& run,
                          FileWork& work) {
  const FmtSettings& settings = run.settings;
  const std::string& path = item.path;
  FileOutcome outcome;
  int error = 0;
  switch (settings.mode) {
    case FmtMode::Print:  // streamed to standard output without the pipeline
    case FmtMode::Check:
      if (settings.report) {
        outcome.words = ChangedWords(source.fd(), path, run, work, error);
        outcome.changed = !outcome.words.empty();
        break;
      }
      outcome.changed = ConversionDiffers(source.fd(), path, run, work, error);
      if (outcome.changed) outcome.output = CheckLine(path, settings);
      break;
    case FmtMode::Diff: {
      UnifiedDiff diff(ShownPath(path, settings), run.look);
      bool tooLong = false;
      error = ConvertForRun(source.fd(), path, run, *work.conversion,
                            [&](std::string_view original, std::string_view converted) {
                              tooLong = !diff.Add(original, converted);
                              return !tooLong;
                            });
      if (tooLong) return {.output = {}, .error = LineTooLong()};
      if (error == 0) outcome.output = diff.Finish();
      outcome.changed = !outcome.output.empty();
      break;
    }
    case FmtMode::Write:
      if (path != kStandardInputName) return Rewrite(item, source, run, work);
      error = ConvertInto(outcome.output, source.fd(), path, run, work);
      break;
  }
  if (error != 0) return {.output = {}, .error = Reason(error)};
  return outcome;
}

}  // namespace

int ConvertForRun(int fd, const std::string& path, const FmtRun& run, ConversionEngines& conversion,
                  const ConvertedPiece& take) {
  static const LineSelection kNoLine;
  const CaseOptions& options = run.settings.caseOptions;
  const bool excluded = run.excluded != nullptr && run.excluded->contains(path);
  if (run.lines == nullptr && !excluded) return ConvertDescriptor(fd, options, conversion, take);
  return ConvertDescriptor(fd, options, conversion,
                           KeepLines(excluded ? kNoLine : run.lines->Of(path), take));
}

FileScopesInUse::FileScopesInUse(const FmtRun& run, std::size_t index, ConversionEngines& engines)
    : engines_(engines) {
  if (run.scopes != nullptr) resolver_ = run.scopes->ResolverFor(index);
  engines_.SetScopes(resolver_.get());
}

FileScopesInUse::~FileScopesInUse() {
  engines_.SetScopes(nullptr);
}

FileOutcome ProcessFile(const WalkItem& item, std::size_t index, const FmtRun& run,
                        FileWork& work) {
  const FmtSettings& settings = run.settings;
  work.conversion->Set(settings, run.projectWords);
  const FileScopesInUse scopes(run, index, *work.conversion);
  // A file none of whose lines may change has nothing to check, show or rewrite.
  if (run.lines != nullptr && run.lines->Of(item.path).Empty() && settings.mode != FmtMode::Print &&
      item.path != kStandardInputName) {
    return {};
  }
  try {
    const SourceFile source(item, SourceKinds::RegularOnly, work.directories);
    if (!source.failure().empty()) return {.output = {}, .error = source.failure()};
    return ProcessOpened(item, source, run, work);
  } catch (const std::bad_alloc&) {
    return {.output = {}, .error = std::string(kOutOfMemoryReading)};
  }
}
