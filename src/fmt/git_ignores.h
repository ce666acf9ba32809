// What git ignores, for the walk: inside a git work tree the walk passes over the files and
// directories that git's ignore rules (.gitignore files, .git/info/exclude, the user's excludes
// file) leave out, as git itself reports them. Git is asked once per work tree, in one run of
// `git ls-files --others --ignored --exclude-standard --directory`. Without git, or outside a work
// tree, nothing is ignored. Tracked files are never ignored, whatever the rules say.
#pragma once

#include <string>
#include <unordered_set>

class GitIgnores {
 public:
  /// Asks git about the work tree that holds the directory `dir` (named to the walk), if that
  /// work tree was not asked before.
  void AddRoot(const std::string& dir);

  /// Whether git ignores the entry `name` of the directory whose real path is `realDir` (one
  /// the walk reached, below a root). Any number of threads may ask at once.
  bool Ignored(const std::string& realDir, const std::string& name) const;

 private:
  std::unordered_set<std::string> workTrees_;  // real paths of the work trees asked
  std::unordered_set<std::string> ignored_;    // real paths of what they ignore
};
