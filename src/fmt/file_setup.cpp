// This file implements the setup of one handed-over file over the project file and the project
// words pass.
#include "fmt/file_setup.h"

#include <filesystem>

#include "fmt/exclude_patterns.h"
#include "fmt/project_file.h"
#include "fmt/project_words_pass.h"

std::string SetUpFile(const FmtCommand& command, const std::string& path, std::string_view text,
                      FileSetup& setup) {
  // Cleared first, so a setup reused for another file keeps no words, scopes or exclusion from the
  // last one.
  setup = {};
  FmtSettings& settings = setup.settings;
  // Starts from the command line's settings, which the project file then overlays.
  settings = command.settings;
  std::error_code error;
  // A failed absolute() leaves the path empty. The project file is then sought from the current
  // directory, and the file is not tested against excludes.
  const std::filesystem::path absolute =
      path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, error);
  if (!command.noConfig) {
    // A project file named on the command line is used as given; one is searched for only without
    // it.
    std::string projectFile = command.configFile;
    if (projectFile.empty()) {
      projectFile = absolute.empty() ? FindProjectFile()
                                     : FindProjectFileFrom(absolute.parent_path().string());
    }
    if (!projectFile.empty()) {
      if (std::string refusal = ApplyProjectFile(projectFile, settings); !refusal.empty()) {
        return refusal;
      }
    }
  }
  if (!settings.exclude.empty()) {
    std::string refusal;
    const ExcludePatterns exclude(settings.exclude, settings.projectDir, refusal);
    if (!refusal.empty()) return settings.projectFile + ": " + refusal;
    // Tested as a file, so directory-only patterns reach it only through its parent directories.
    setup.excluded = !absolute.empty() && exclude.Excludes(absolute.string(), false);
  }
  if (std::string refusal = CompleteLibrarySettings(settings); !refusal.empty()) return refusal;
  const bool wanted = settings.declared || !settings.wordFiles.empty() ||
                      !settings.projectWordFiles.empty() || !settings.words.empty() ||
                      settings.dialect != kDefaultDialect;
  // With nothing to gather, `words`, `lookup`, `scopes` and `resolver` stay null.
  if (!wanted) return {};
  auto words = std::make_unique<ProjectWords>(settings.dialect);
  if (std::string refusal = GatherProjectWords(settings, *words); !refusal.empty()) {
    return refusal;
  }
  if (settings.declared) {
    // The text stands at its path, as standard input named with --stdin-filename does.
    FmtSettings placed = settings;
    // The scopes are read as for standard input named `path`, so its units and includes are found
    // beside that path.
    placed.stdinFilename = path;
    const WalkItem input{std::string(kStandardInputName), {}};
    setup.scopes = std::make_unique<RunScopes>(*words);
    // The text is passed in rather than read, and its one item is index 0 for the resolver.
    setup.scopes->Read(placed, {&input, 1}, text);
    setup.resolver = setup.scopes->ResolverFor(0);
  } else {
    setup.lookup = std::make_unique<const ProjectLookup>(words->Words());
  }
  // Moved last: moving the pointer leaves the ProjectWords object, from which the scopes or lookup
  // were built, where it is.
  setup.words = std::move(words);
  return {};
}
