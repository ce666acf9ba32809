// The entry of orvelt-fmt: the command line and the project file make the settings, the walk
// makes the list of files, and the mode runs over it. Closed standard descriptors get /dev/null
// first, so that no file of the run takes their numbers and receives the messages. A closed pipe
// on standard output must fail a write, which reports it, rather than end the process silently,
// so SIGPIPE is ignored; a write beyond the file size limit must fail the same way, so SIGXFSZ
// is ignored too (by CatchInterrupts). An interrupt removes the temporary files in progress.
#include <signal.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "fmt/checked_output.h"
#include "fmt/command_line.h"
#include "fmt/exclude_patterns.h"
#include "fmt/fmt_modes.h"
#include "fmt/git_changes.h"
#include "fmt/input_conversion.h"
#include "fmt/line_selection.h"
#include "fmt/lsp_server.h"
#include "fmt/parallel_run.h"
#include "fmt/project_file.h"
#include "fmt/project_words_pass.h"
#include "fmt/scope_pass.h"
#include "fmt/spelling_report.h"
#include "fmt/temp_files.h"
#include "fmt/walk.h"
#include "os/interrupts.h"
#include "os/quoted_name.h"
#include "os/standard_streams.h"
#include "os/terminal.h"

namespace {

constexpr std::string_view kOutOfMemory = "out of memory";
constexpr std::string_view kDirectoryWithoutMode =
    ": is a directory; add -c, -d or -w to check, diff or rewrite the files in it";
constexpr std::string_view kLspAlone =
    "--lsp serves editors on standard input and output: it takes no paths, modes or reports";
constexpr std::string_view kStdinFilenameAlone =
    "--stdin-filename names standard input: it takes no other path";
constexpr std::string_view kOutsideWorkTree =
    ": outside the git work tree of the current directory, which --changed asks";
constexpr std::string_view kLinesOfOneFile =
    "--lines takes one file or standard input, not a directory or several paths";

std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : std::string();
}

// The lines whose words may change, by file, as --lines or --changed choose them; the refusal of
// a choice that cannot be made, empty if none. Without either, `lines` stays empty.
std::string ChooseLines(const FmtSettings& settings, std::span<const WalkItem> items,
                        std::optional<FileLines>& lines) {
  if (!settings.lines.empty()) {
    if (settings.paths.size() != 1 || IsDirectory(settings.paths.front())) {
      return std::string(kLinesOfOneFile);
    }
    lines.emplace().byPath.emplace(settings.paths.front(), LineSelection(settings.lines));
  } else if (settings.changed) {
    ChangedLines changed;
    std::string workTree;
    if (std::string refusal = AskGitForChangedLines(settings.changedSince, changed, workTree);
        !refusal.empty()) {
      return refusal;
    }
    lines.emplace();
    for (const WalkItem& item : items) {
      if (!item.IsFile()) continue;
      const std::string real = RealPath(std::string(ShownPath(item.path, settings)));
      // Git answered for the current directory's work tree only: a file of another would pass
      // as unchanged.
      if (!real.empty() && !real.starts_with(workTree.ends_with('/') ? workTree : workTree + "/")) {
        return QuoteName(ShownPath(item.path, settings)) + std::string(kOutsideWorkTree);
      }
      const auto found = changed.find(real);
      if (found != changed.end()) lines->byPath.emplace(item.path, found->second);
    }
  }
  return {};
}

// Completes the command line's settings with the project file and the path list; returns the
// refusal, empty if none.
std::string CompleteSettings(const FmtCommand& command, FmtSettings& settings) {
  if (!command.noConfig) {
    // Standard input named as a file has the project file of that file's directory.
    std::string projectFile = command.configFile;
    if (projectFile.empty()) {
      std::error_code error;
      projectFile =
          settings.stdinFilename.empty()
              ? FindProjectFile()
              : FindProjectFileFrom(std::filesystem::absolute(settings.stdinFilename, error)
                                        .parent_path()
                                        .string());
    }
    if (!projectFile.empty()) {
      if (std::string refusal = ApplyProjectFile(projectFile, settings); !refusal.empty()) {
        return refusal;
      }
    }
  }
  if (!settings.stdinFilename.empty() &&
      std::ranges::any_of(settings.paths,
                          [](const std::string& path) { return path != kStandardInputName; })) {
    return std::string(kStdinFilenameAlone);
  }
  if (!settings.filesFrom.empty()) {
    const std::string failure =
        ReadPathList(settings.filesFrom, settings.nulSeparated, settings.paths);
    if (!failure.empty()) return InputSubject(settings.filesFrom) + ": " + failure;
  } else if (settings.paths.empty()) {
    settings.paths.emplace_back(kStandardInputName);
  }
  if (!command.jobsGiven) settings.jobs = AvailableProcessors();
  // Library sources serve the declarations alone; a directory that is not there is a mistake to
  // report, not a source of no names.
  if (std::string refusal = CompleteLibrarySettings(settings); !refusal.empty()) return refusal;
  return {};
}

// Finds the files of `items` that the project file excludes, whoever named them (a directory's
// walk, the command line, --files-from or --stdin-filename): without a mode they pass through
// unchanged, else they leave the run.
void FindExcluded(const FmtSettings& settings, const ExcludePatterns& patterns,
                  std::vector<WalkItem>& items, std::set<std::string>& excluded) {
  for (const WalkItem& item : items) {
    const std::string_view shown = ShownPath(item.path, settings);
    if (item.IsFile() && shown != kStandardInputName &&
        patterns.Excludes(std::string(shown), false)) {
      excluded.insert(item.path);
    }
  }
  if (settings.mode != FmtMode::Print) {
    std::erase_if(items, [&](const WalkItem& item) { return excluded.contains(item.path); });
  }
}

// Gathers the project words the settings ask for and, with --declared, the scopes of the run's
// files; then lists them with --list-words or makes them known to the conversions in `lookup`
// (the word lists and the dialect, without --declared) or `scopes`, and to reports in `origins`.
// Returns the refusal of a word list, empty if none.
std::string GatherWords(const FmtSettings& settings, std::span<const WalkItem> items,
                        std::unique_ptr<const ProjectLookup>& lookup,
                        std::unique_ptr<const ProjectWords>& origins,
                        std::unique_ptr<RunScopes>& scopes) {
  const bool wanted = settings.declared || !settings.wordFiles.empty() ||
                      !settings.projectWordFiles.empty() || !settings.words.empty() ||
                      settings.dialect != kDefaultDialect;
  if (!wanted && !settings.listWords) return {};
  ProjectWords words(settings.dialect);
  if (std::string refusal = GatherProjectWords(settings, words); !refusal.empty()) {
    return refusal;
  }
  if (settings.declared || settings.listWords) {
    scopes = std::make_unique<RunScopes>(words);
    if (settings.declared) scopes->Read(settings, items);
  }
  // The engines know only the built-in table, so the dialect's words go with the lists (and
  // with --declared, after each file's scopes).
  lookup = std::make_unique<const ProjectLookup>(words.Words());
  if (settings.listWords) {
    std::string listing;
    for (const std::string& line : SpellingReport(settings, items, *scopes, lookup.get()))
      listing += line + '\n';
    WriteOutput(listing);
    return {};
  }
  origins = std::make_unique<const ProjectWords>(std::move(words));
  return {};
}

[[noreturn]] void Refuse(std::string_view reason) {
  ReportError(reason);
  EndFmt(FmtFailed);
}

// The run, from the command line to its status.
int RunFmt(int argc, char** argv) {
  const std::size_t argCount = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  FmtCommand command = ParseFmtCommandLine({argv + 1, argCount});
  switch (command.action) {
    case FmtAction::Refuse:
      Refuse(command.text);
    case FmtAction::Help:
    case FmtAction::Version:
      WriteOutput(command.text);
      EndFmt(FmtUnchanged);
    case FmtAction::Run:
      break;
  }
  if (command.lsp) {
    if (!command.settings.paths.empty() || command.settings.listWords || command.settings.report ||
        command.settings.changed) {
      Refuse(kLspAlone);
    }
    EndFmt(ServeLanguageProtocol(command, STDIN_FILENO));
  }
  // Nothing named and nobody typing into a pipe: someone tries the program and would wait for
  // nothing. (Standard input named as "-" is read from the terminal, as asked.)
  if (command.settings.paths.empty() && command.settings.filesFrom.empty() &&
      ::isatty(STDIN_FILENO) == 1) {
    WriteStandardErrorLine(FmtUsage());
    EndFmt(FmtFailed);
  }
  if (std::string refusal = CompleteSettings(command, command.settings); !refusal.empty()) {
    Refuse(refusal);
  }
  const FmtSettings settings = std::move(command.settings);
  // A pattern that can never match refuses the project file before the walk.
  std::string badPattern;
  const ExcludePatterns excludes(settings.exclude, settings.projectDir, badPattern);
  if (!badPattern.empty()) Refuse(QuoteName(settings.projectFile) + ": " + badPattern);
  std::vector<WalkItem> items;
  if (settings.mode == FmtMode::Print && !settings.listWords) {
    const auto directory = std::ranges::find_if(settings.paths, IsDirectory);
    if (directory != settings.paths.end()) {
      Refuse(InputSubject(*directory) + std::string(kDirectoryWithoutMode));
    }
    for (const std::string& path : settings.paths)
      items.push_back({.path = path});
  } else {
    items = WalkPaths(settings);
    LeaveOutLibrarySources(settings, items);
  }
  std::set<std::string> excluded;
  FindExcluded(settings, excludes, items, excluded);
  std::optional<FileLines> lines;
  if (std::string refusal = ChooseLines(settings, items, lines); !refusal.empty()) Refuse(refusal);
  std::unique_ptr<const ProjectLookup> projectWords;
  std::unique_ptr<const ProjectWords> wordOrigins;
  std::unique_ptr<RunScopes> scopes;
  if (std::string refusal = GatherWords(settings, items, projectWords, wordOrigins, scopes);
      !refusal.empty()) {
    Refuse(refusal);
  }
  if (settings.listWords) EndFmt(FmtUnchanged);
  FmtRun run{.settings = settings,
             .projectWords = projectWords.get(),
             .scopes = settings.declared ? scopes.get() : nullptr,
             .look = {},
             .wordOrigins = wordOrigins.get(),
             .lines = lines ? &*lines : nullptr,
             .excluded = &excluded};
  if (settings.mode == FmtMode::Print) EndFmt(PrintConversions(run));
  if (settings.mode == FmtMode::Diff) {
    const TerminalSetup terminal = DetectTerminal();
    run.look = {.colours = terminal.colours, .terminal = terminal.shown};
  }
  // The run ends here: what it gathered (the scopes of every file) goes with the process rather
  // than being freed piece by piece.
  EndFmt(RunMode(items, run));
}

}  // namespace

int main(int argc, char** argv) {
  OpenMissingStandardDescriptors();
  ::signal(SIGPIPE, SIG_IGN);
  CatchInterrupts(EndRemovingTempFiles);
  EndAtOnceWhenInterrupted();
  CheckStandardOutput();
  try {
    EndFmt(RunFmt(argc, argv));
  } catch (const std::bad_alloc&) {
    ReportError(kOutOfMemory);
    EndRemovingTempFiles(FmtFailed);
  }
}
