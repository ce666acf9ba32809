// The walk: turns the paths of the command line into the list of files to convert, in a stable
// order. A named file is taken whatever its name, and a named link is followed, once, here; a
// named directory is walked recursively in sorted order through directory descriptors (with more
// than one job, its subdirectories at once, each's files still in their place), taking
// regular files with one of the settings' extensions (in any letter case), passing over names
// that begin with ".", paths the project file excludes and every symbolic link. A file reached
// twice is taken once.
//
// Each file is placed by the real path of its directory, which holds no symbolic link, and its
// name there: whoever opens it later opens that directory without following links, so that a
// directory or file replaced by a link after the walk cannot lead out of the tree. Under --write
// the walk also removes the temporary files that killed runs left, and says so.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fmt/settings.h"

/// One file of the run, a path that failed, or a notice, in its place in the order.
struct WalkItem {
  /// As named, or a named directory's path joined with the names below it.
  std::string path = {};
  /// Why the path cannot be taken; empty for a file to convert.
  std::string error = {};
  /// A line to report in its place instead of a file (a leftover removed); empty for a file.
  std::string notice = {};
  /// The real path of the file's directory, absolute and without links; null for standard input
  /// and for a path as named (a conversion to standard output, which opens it by that path).
  std::shared_ptr<const std::string> dir = {};
  std::string name = {};  ///< The file's name in `dir`.

  /// Whether it is a file (or standard input) to convert.
  bool IsFile() const { return error.empty() && notice.empty(); }
};

/// Walks `settings.paths` ("-" is kept as it is).
std::vector<WalkItem> WalkPaths(const FmtSettings& settings);

/// Whether `path` names a directory (following a link); for refusing directories without a mode.
bool IsDirectory(const std::string& path);

/// Reads the paths of --files-from: lines, or NUL-terminated names with `nulSeparated`; empty
/// entries are dropped. Returns the reason it cannot be read, empty when none.
std::string ReadPathList(const std::string& listPath, bool nulSeparated,
                         std::vector<std::string>& paths);
