// This file implements the questions to git and the reading of its zero-context diff.
#include "fmt/git_changes.h"

#include <stdlib.h>

#include <charconv>
#include <cstring>
#include <memory>

#include "os/child_process.h"

namespace {

// Messages handed back to the caller, each one line; kNoGit is followed by the strerror text of
// the failed start, and kGitFailed by the first line of git's standard error.
constexpr std::string_view kNoGit = "--changed needs git, which cannot be run: ";
constexpr std::string_view kNotWorkTree = "--changed: not inside a git work tree";
constexpr std::string_view kUnknownRevision = ": not a revision that git knows";
constexpr std::string_view kGitFailed = "git failed: ";

// The first line of what git said on standard error, for a message of one line.
std::string FirstLine(const std::string& text) {
  // With no newline, find gives npos and substr keeps the whole text.
  return text.substr(0, text.find('\n'));
}

// Empty when realpath fails, for example when the path no longer exists; callers then drop the
// file. The buffer realpath allocates is released through std::free by the unique_ptr.
std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Reads the number at the front of `text` and drops it; 0 when there is none.
std::size_t TakeNumber(std::string_view& text) {
  std::size_t number = 0;
  // A non-digit at the front, or a number too large for size_t, gives an error; the text is then
  // left untouched and 0 is returned.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc()) return 0;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

// "start[,count]" of a hunk header's side; a missing count is 1.
void TakeSide(std::string_view& text, std::size_t& start, std::size_t& count) {
  // "2,2" gives start 2 and count 2; "20" gives start 20 and count 1; "11,0" gives count 0, a hunk
  // that only removes lines.
  start = TakeNumber(text);
  count = 1;
  if (text.starts_with(',')) {
    text.remove_prefix(1);
    count = TakeNumber(text);
  }
}

}  // namespace

std::string UnquoteGitPath(std::string_view path) {
  // A single '"' is shorter than 2 and comes back unchanged, as does any name not both opened and
  // closed by a quote.
  if (path.size() < 2 || !path.starts_with('"') || !path.ends_with('"')) return std::string(path);
  path = path.substr(1, path.size() - 2);
  std::string plain;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept literally.
    if (path[i] != '\\' || i + 1 == path.size()) {
      plain += path[i];
      continue;
    }
    const char escaped = path[++i];
    // Up to three octal digits make one byte: "\303" is 3*64+0*8+3 = 195. The loop leaves i one
    // past the last digit, so the --i lets the outer ++i land on the next character.
    if (escaped >= '0' && escaped <= '7') {
      unsigned value = 0;
      std::size_t digits = 0;
      for (; digits < 3 && i < path.size() && path[i] >= '0' && path[i] <= '7'; ++digits, ++i)
        value = value * 8 + static_cast<unsigned>(path[i] - '0');
      --i;
      plain += static_cast<char>(value);
      continue;
    }
    // An escaped character not in kFrom, such as '"' or '\\', stands for itself.
    constexpr std::string_view kFrom = "abfnrtv", kTo = "\a\b\f\n\r\t\v";
    const std::size_t named = kFrom.find(escaped);
    plain += named == std::string_view::npos ? escaped : kTo[named];
  }
  return plain;
}

std::unordered_map<std::string, std::vector<LineRange>> ParseZeroContextDiff(
    std::string_view diff) {
  std::unordered_map<std::string, std::vector<LineRange>> changed;
  std::vector<LineRange>* file = nullptr;  // of the file whose hunks follow; null: none
  bool inHeader = false;
  std::size_t hunkLines = 0;  // the removed and added lines of the hunk still to come
  while (!diff.empty()) {
    const std::size_t end = std::min(diff.find('\n'), diff.size());
    std::string_view line = diff.substr(0, end);
    diff.remove_prefix(std::min(end + 1, diff.size()));
    if (hunkLines > 0 && (line.starts_with('+') || line.starts_with('-'))) {
      --hunkLines;
    } else if (line.starts_with("diff --git ")) {
      // inHeader limits "+++ " lines to the part between "diff --git" and the first hunk.
      inHeader = true;
      file = nullptr;
      hunkLines = 0;
    } else if (inHeader && line.starts_with("+++ ")) {
      line.remove_prefix(4);
      if (line.ends_with('\t')) line.remove_suffix(1);  // git ends a name with spaces so
      const std::string path = UnquoteGitPath(line);
      // A deleted file's "+++ /dev/null" has no "b/" prefix, so its hunks go nowhere and it gets
      // no entry. A renamed file is keyed by its new name.
      file = path.starts_with("b/") ? &changed[path.substr(2)] : nullptr;
    } else if (line.starts_with("@@ -")) {
      inHeader = false;
      line.remove_prefix(4);
      std::size_t oldStart, oldCount, newStart, newCount;
      TakeSide(line, oldStart, oldCount);
      // A header without " +" after the old side is skipped.
      if (!line.starts_with(" +")) continue;
      line.remove_prefix(2);
      TakeSide(line, newStart, newCount);
      // "@@ -2 +2,2 @@" gives old 2,1 and new 2,2: three lines follow, and the range is 2 to 3.
      hunkLines = oldCount + newCount;
      if (file != nullptr && newCount > 0) file->push_back({newStart, newStart + newCount - 1});
    }
  }
  return changed;
}

std::string AskGitForChangedLines(const std::string& revision, ChangedLines& changed,
                                  std::string& workTree) {
  const ChildResult top = RunChild({"git", "rev-parse", "--show-toplevel"});
  if (top.startError != 0) return std::string(kNoGit) + std::strerror(top.startError);
  if (top.status != 0 || top.out.empty()) return std::string(kNotWorkTree);
  // Only the first line of git's output is the top; its real path goes to workTree.
  const std::string root = top.out.substr(0, top.out.find('\n'));
  workTree = RealPath(root);
  // Each later call runs in the top of the work tree, with --no-optional-locks so that reading
  // does not take git's optional locks.
  const auto git = [&root](std::vector<std::string> args) {
    args.insert(args.begin(), {"git", "--no-optional-locks", "-C", root});
    return RunChild(args);
  };

  const std::string asked = revision.empty() ? "HEAD" : revision;
  ChildResult commit =
      git({"rev-parse", "--verify", "--quiet", "--end-of-options", asked + "^{commit}"});
  std::string base = commit.out.substr(0, commit.out.find('\n'));
  if (commit.status != 0 || base.empty()) {
    // Only the default HEAD falls back; a revision the user named must exist.
    if (!revision.empty()) return revision + std::string(kUnknownRevision);
    // No commit yet: everything is new, as against the empty tree.
    commit = git({"hash-object", "-t", "tree", "--stdin"});
    base = commit.out.substr(0, commit.out.find('\n'));
    if (commit.status != 0 || base.empty()) return std::string(kGitFailed) + FirstLine(commit.err);
  }
  // Zero context makes each hunk's new side exactly the changed lines. The fixed prefixes and
  // --no-relative give the "b/" names, relative to the top, that ParseZeroContextDiff expects;
  // --text, --no-ext-diff and --no-textconv keep binary files and the user's configuration from
  // altering the hunks.
  const ChildResult diff = git({"diff", "-U0", "--no-color", "--no-ext-diff", "--no-textconv",
                                "--text", "--no-relative", "--src-prefix=a/", "--dst-prefix=b/",
                                "--find-renames", "--ignore-submodules", base, "--"});
  if (diff.status != 0) return std::string(kGitFailed) + FirstLine(diff.err);
  // Keys are real paths, so a file matches however the walk reaches it; a path that does not
  // resolve is skipped.
  for (auto& [path, ranges] : ParseZeroContextDiff(diff.out)) {
    const std::string real = RealPath(root + "/" + path);
    if (!real.empty()) changed[real] = LineSelection(std::move(ranges));
  }
  // With -z, names are separated by NUL bytes and come unquoted, so no unquoting is needed.
  const ChildResult untracked = git({"ls-files", "-z", "--others", "--exclude-standard"});
  if (untracked.status != 0) return std::string(kGitFailed) + FirstLine(untracked.err);
  std::string_view names = untracked.out;
  while (!names.empty()) {
    const std::size_t end = std::min(names.find('\0'), names.size());
    const std::string real = RealPath(root + "/" + std::string(names.substr(0, end)));
    if (!real.empty()) changed[real] = LineSelection::All();
    names.remove_prefix(std::min(end + 1, names.size()));
  }
  // Empty means git answered.
  return {};
}
