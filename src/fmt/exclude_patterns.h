// The project file's `exclude` patterns, written as in a .gitignore and anchored at the project
// file's directory, with letter case ignored (the DOS file systems these sources come from ignore
// it): `vendor` matches a file or directory of that name at any depth; a trailing `/` matches
// directories only (`vendor/`); a pattern with a `/` before its end is anchored at the project's
// directory (`/vendor`, `./vendor`, `gen/*.pas`); `*` and `?` do not cross a `/`, `[...]` is a
// class, `**/`, `/**/` and `/**` cross directories; `!` re-includes what an earlier pattern
// excluded; the last pattern that matches decides. What lies in an excluded directory is
// excluded, whatever a later pattern says, as git has it. A pattern that can never match (an
// absolute path or a `..` outside the project's directory) is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ExcludePatterns {
 public:
  /// No patterns: nothing is excluded.
  ExcludePatterns() = default;

  /// Takes `patterns`, anchored at the absolute directory `projectDir`; on a pattern that can
  /// never match, `refusal` names it and why, and nothing is excluded.
  ExcludePatterns(const std::vector<std::string>& patterns, const std::string& projectDir,
                  std::string& refusal);

  /// Whether the path `relative` below the project's directory ("a/b.pas", without "./"), a
  /// directory when `isDirectory`, is excluded; its directories are not looked at.
  bool Matches(std::string_view relative, bool isDirectory) const;

  /// Whether `path` (absolute, or relative to the current directory) is excluded: it, or one of
  /// its directories below the project's directory. A path outside that directory never is.
  bool Excludes(const std::string& path, bool isDirectory) const;

  /// Whether there is no pattern.
  bool Empty() const { return patterns_.empty(); }

 private:
  struct Pattern {
    std::string glob;       // without "!", a leading "/" or "./" and a trailing "/"
    bool anchored = false;  // matched against the whole relative path, else against a name
    bool directoryOnly = false;
    bool negated = false;
  };

  std::vector<Pattern> patterns_;
  std::string projectDir_;
};

/// Whether `text` matches the glob `pattern` as the patterns above read it, ignoring ASCII
/// letter case.
bool GlobMatches(std::string_view pattern, std::string_view text);
