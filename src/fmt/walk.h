// The walk: turns the paths of the command line into the list of files to convert, in a stable
// order. A named file is taken whatever its name, and a named link is followed; a named directory
// is walked recursively in sorted order, taking regular files with one of the settings'
// extensions (in any letter case), passing over names that begin with ".", paths the project
// file excludes and every symbolic link. A file reached twice is taken once.
#pragma once

#include <string>
#include <vector>

#include "fmt/settings.h"

/// One file of the run, or a path that failed, in its place in the order.
struct WalkItem {
  std::string path;   ///< As named, or a named directory's path joined with the names below it.
  std::string error;  ///< Why the path cannot be taken; empty for a file to convert.
};

/// Walks `settings.paths` ("-" is kept as it is).
std::vector<WalkItem> WalkPaths(const FmtSettings& settings);

/// Whether `path` names a directory (following a link); for refusing directories without a mode.
bool IsDirectory(const std::string& path);

/// Reads the paths of --files-from: lines, or NUL-terminated names with `nulSeparated`; empty
/// entries are dropped. Returns the reason it cannot be read, empty when none.
std::string ReadPathList(const std::string& listPath, bool nulSeparated,
                         std::vector<std::string>& paths);
