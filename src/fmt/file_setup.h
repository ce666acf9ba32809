// The settings and project words for converting one file that an editor hands over rather than
// the walk finding it: a document of the language server, or standard input named with
// --stdin-filename. They are what a run on that file would use: the project file found from the
// file's own directory upward (or the one the command line names, or none), its excludes, its word
// lists and dialect, and with `declared` the scopes that the file's text gives it: its own
// declarations and those of the units it uses and the files it includes, found beside its path
// and in the library directories.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "convert/project_lookup.h"
#include "convert/project_words.h"
#include "fmt/command_line.h"
#include "fmt/scope_pass.h"
#include "fmt/settings.h"

struct FileSetup {
  FmtSettings settings;
  std::unique_ptr<const ProjectWords> words;    ///< Where spellings come from; null when none.
  std::unique_ptr<const ProjectLookup> lookup;  ///< For the conversion without scopes, or null.
  std::unique_ptr<RunScopes> scopes;            ///< With `declared`: what the file sees.
  std::unique_ptr<ScopeResolver> resolver;      ///< With `declared`: for its conversion, else null.
  bool excluded = false;                        ///< The project file excludes the file.
};

/// Sets up `setup` for the file `path` (empty: a file with no path, whose project file is looked
/// up from the current directory) whose bytes are `text`, from the command line's `command`.
/// Returns why it cannot be set up (a broken project file, word list or exclude pattern), on one
/// line; empty when it is.
std::string SetUpFile(const FmtCommand& command, const std::string& path, std::string_view text,
                      FileSetup& setup);
