// This file implements the exclude patterns and their glob matcher.
#include "fmt/exclude_patterns.h"

#include <filesystem>

#include "os/ascii_case.h"

namespace {

// Both refusals get the project's directory appended after their closing space, and the
// constructor puts the written pattern in front of them.
constexpr std::string_view kOutsideProject =
    "can never match: it lies outside the project file's directory ";
constexpr std::string_view kEmptyPattern = "can never match: it names no path";

// Folds both bytes to upper-case ASCII, so 'x' matches 'X' while other bytes must be equal.
bool SameLetter(char a, char b) {
  return UpperAscii(a) == UpperAscii(b);
}

// Matches a bracket class at the front of `pattern` ("[...]", "[!...]", "[^...]") against `c`;
// sets `length` to the class's length, 0 when the bracket opens no class.
bool ClassMatches(std::string_view pattern, char c, std::size_t& length) {
  std::size_t at = 1;
  const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
  if (negated) ++at;
  bool matched = false;
  // The loop body runs once before it tests for ']', so a ']' right after '[' or after its '!' or
  // '^' is a member of the class rather than its end.
  for (bool first = true; at < pattern.size() && (first || pattern[at] != ']'); first = false) {
    char low = pattern[at];
    // A backslash takes the next character literally, so "[\]]" holds ']'.
    if (low == '\\' && at + 1 < pattern.size()) low = pattern[++at];
    char high = low;
    // A '-' makes a range only when a bound other than ']' follows it, so "[a-]" holds 'a' and
    // '-'.
    if (at + 2 < pattern.size() && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
      high = pattern[at + 2];
      at += 2;
    }
    const char upper = UpperAscii(c), lower = LowerAscii(c);
    // Both cases of `c` are tested, so "[a-c]" takes 'B' through 'b'.
    matched = matched || (upper >= low && upper <= high) || (lower >= low && lower <= high);
    ++at;
  }
  // With no closing ']', length 0 tells GlobMatches to read the '[' as a literal character.
  if (at >= pattern.size()) {
    length = 0;
    return false;
  }
  // In the trace of "[!a-c]", '!' moves `at` to 2, the range ends at 4 and ']' stops the loop at
  // 5, so length is 6.
  length = at + 1;
  return matched != negated;
}

}  // namespace

bool GlobMatches(std::string_view pattern, std::string_view text) {
  while (!pattern.empty()) {
    const char p = pattern.front();
    // Two stars are special only at the pattern's end or before a '/'; "**x" falls to the
    // single-star case, which drops every star.
    if (pattern.starts_with("**") && (pattern.size() == 2 || pattern[2] == '/')) {
      if (pattern.size() == 2) return true;  // the rest, across directories
      // "**/": in this directory or any below it.
      const std::string_view rest = pattern.substr(3);
      for (std::size_t at = 0;; ++at) {
        if ((at == 0 || text[at - 1] == '/') && GlobMatches(rest, text.substr(at))) return true;
        if (at == text.size()) return false;
      }
    }
    if (p == '*') {
      while (pattern.starts_with('*'))
        pattern.remove_prefix(1);
      // Gives the star ever more characters, including none. It stops at a '/', so "a*b*c" fails
      // on "aXbY/c".
      for (std::size_t at = 0;; ++at) {
        if (GlobMatches(pattern, text.substr(at))) return true;
        if (at == text.size() || text[at] == '/') return false;
      }
    }
    if (text.empty()) return false;
    std::size_t length = 1;
    // Neither '?' nor a class ever takes a '/'.
    if (p == '?') {
      if (text.front() == '/') return false;
    } else if (p == '[' && text.front() != '/' && ClassMatches(pattern, text.front(), length)) {
      // matched by the class
    } else if (p == '[' && length != 0) {
      return false;
    } else {
      if (p == '\\' && pattern.size() > 1) pattern.remove_prefix(1);
      if (!SameLetter(pattern.front(), text.front())) return false;
      length = 1;
    }
    // A class uses up its whole bracket but only one character of text.
    pattern.remove_prefix(length);
    text.remove_prefix(1);
  }
  return text.empty();
}

ExcludePatterns::ExcludePatterns(const std::vector<std::string>& patterns,
                                 const std::string& projectDir, std::string& refusal)
    : projectDir_(projectDir) {
  namespace fs = std::filesystem;
  const fs::path project(projectDir);
  for (const std::string& written : patterns) {
    // A refusal drops the patterns already accepted and ends construction, so nothing is excluded.
    const auto refuse = [&](std::string_view why) {
      refusal = "exclude \"" + written + "\" " + std::string(why);
      patterns_.clear();
    };
    Pattern pattern;
    std::string_view glob = written;
    if (glob.starts_with('!')) {
      pattern.negated = true;
      glob.remove_prefix(1);
    }
    pattern.directoryOnly = glob.ends_with('/');
    std::string relative;
    if (glob.starts_with('/')) {
      // An absolute path inside the project's directory, else anchored there as in a .gitignore;
      // but a path whose first directory stands at the file system's root and not in the
      // project is a path elsewhere, which no file of the project can match.
      pattern.anchored = true;
      const fs::path absolute = fs::path(glob).lexically_normal();
      // With project "/proj", "/proj/abs" gives "abs", and a path outside gives one starting with
      // "..".
      const fs::path inside = absolute.lexically_relative(project);
      const std::string first = absolute.relative_path().begin()->string();
      std::error_code error;
      if (!inside.empty() && !inside.string().starts_with("..")) {
        relative = inside.generic_string();
      } else if (!first.empty() && !fs::exists(project / first, error) &&
                 fs::exists(fs::path("/") / first, error)) {
        refuse(std::string(kOutsideProject) + projectDir);
        return;
      } else {
        // Here the leading '/' only anchors, so "/top" becomes "top".
        relative = fs::path(glob.substr(1)).lexically_normal().generic_string();
      }
    } else {
      pattern.anchored = glob.starts_with("./");
      // Normalizing turns "./dot/" into "dot/" and "a/../../b" into "../b".
      relative = fs::path(glob).lexically_normal().generic_string();
    }
    while (relative.ends_with('/'))
      relative.pop_back();
    if (relative == ".." || relative.starts_with("../")) {
      refuse(std::string(kOutsideProject) + projectDir);
      return;
    }
    // The remainder is empty or "." for "/", "./" and ".".
    if (relative.empty() || relative == ".") {
      refuse(kEmptyPattern);
      return;
    }
    pattern.anchored = pattern.anchored || relative.find('/') != std::string::npos;
    pattern.glob = std::move(relative);
    patterns_.push_back(std::move(pattern));
  }
}

bool ExcludePatterns::Matches(std::string_view relative, bool isDirectory) const {
  const std::size_t slash = relative.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  bool excluded = false;
  for (const Pattern& pattern : patterns_) {
    if (pattern.directoryOnly && !isDirectory) continue;
    // Before anything excludes, only plain patterns can change the result; after that, only
    // negated ones can. The last matching pattern therefore decides, so "*.BAK" then "!keep.bak"
    // leaves "keep.bak" included.
    if (excluded != pattern.negated) continue;  // it could change nothing
    if (GlobMatches(pattern.glob, pattern.anchored ? relative : name)) excluded = !pattern.negated;
  }
  return excluded;
}

bool ExcludePatterns::Excludes(const std::string& path, bool isDirectory) const {
  if (patterns_.empty()) return false;
  std::error_code error;  // without a current directory nothing is relative to the project
  // Under "/proj", the path "/proj/a/vendor" gives "a/vendor". The directory itself gives "." and
  // a path outside gives "..".
  const std::string relative = std::filesystem::absolute(path, error)
                                   .lexically_normal()
                                   .lexically_relative(projectDir_)
                                   .generic_string();
  if (error || relative.empty() || relative == "." || relative.starts_with("../") ||
      relative == "..") {
    return false;
  }
  // Directories above the path are tried first. "/proj/vendor/x.pas" is excluded through "vendor"
  // by "vendor/", and no later '!' on the file can bring it back.
  for (std::size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1)) {
    if (Matches(std::string_view(relative).substr(0, slash), true)) return true;
  }
  return Matches(relative, isDirectory);
}
