// The project file, orvelt.toml: found from the current directory upward, read with toml++, and
// laid over the settings. Its keys are `uppercase`, `first` and `reserved` (booleans, as -U, -F
// and -R, which add to them), `classic` and `declared` (booleans, as --classic and --declared),
// `dialect` (a dialect's name, in any letter case), `extensions` (the names the walk takes),
// `exclude` (glob patterns, relative to the project file's directory, of paths the walk passes
// over), `words` (spellings), `word-files` (word lists, relative to the project file) and
// `declared-in` (directories of library sources, relative to it). Anything else in it refuses the
// whole file, so that a misspelt key never goes unnoticed.
#pragma once

#include <string>
#include <string_view>

#include "fmt/settings.h"

/// The name of the project file.
inline constexpr std::string_view kProjectFileName = "orvelt.toml";

/// The path of the nearest orvelt.toml from the current directory up to the root ("orvelt.toml",
/// "../orvelt.toml", ...); empty when there is none.
std::string FindProjectFile();

/// The path of the nearest orvelt.toml from the directory `dir` up to the root, `dir` joined
/// with "orvelt.toml", "../orvelt.toml"... (absolute for an absolute `dir`); empty when none.
std::string FindProjectFileFrom(const std::string& dir);

/// Reads the project file at `path` into `settings`, where the booleans add to what is set.
/// Returns the reason it is refused ("PATH:LINE: key 'NAME': ..."); empty when it is read.
std::string ApplyProjectFile(const std::string& path, FmtSettings& settings);
