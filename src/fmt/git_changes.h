// The lines that git sees changed in the work tree, for --changed and --changed-since: git is
// asked for the differences of the work tree (staged and unstaged) against a revision with no
// lines of context, and the new side's line numbers of each hunk are the changed lines; an
// untracked file counts as changed throughout. Git runs as a program of its own, in the work tree
// of the current directory, with every option that a user's configuration could change set on
// its command line.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fmt/line_selection.h"

/// The changed lines of every file, by its real path (absolute, links resolved).
using ChangedLines = std::unordered_map<std::string, LineSelection>;

/// Asks git for the lines changed against `revision` (HEAD when empty; in a repository without
/// commits, everything) into `changed`, and the real path of the top of the work tree into
/// `workTree`. Returns why git cannot answer (no git, not a work tree, a revision it does not
/// know), empty when it answered.
std::string AskGitForChangedLines(const std::string& revision, ChangedLines& changed,
                                  std::string& workTree);

/// The new side's changed lines of each file of the output of `git diff -U0`, by the file's path
/// below the top of the work tree; a deleted file has none.
std::unordered_map<std::string, std::vector<LineRange>> ParseZeroContextDiff(std::string_view diff);

/// A path as git writes it in a diff's headers, without its quotes and C escapes; a path without
/// quotes is returned as it is.
std::string UnquoteGitPath(std::string_view path);
