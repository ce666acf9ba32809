// The report of --list-words: each spelling that the run's words take from the word lists, the
// dialect or the declarations their scopes give them, with where it comes from and how many uses
// it changes in how many files (and how many it keeps), the most changes first, so that a
// declaration that recases many uses typed in other letters stands out before anything is
// written. It converts every file as the run would, and writes none.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "fmt/scope_pass.h"
#include "fmt/settings.h"
#include "fmt/walk.h"

/// The report's lines for the files of `items`, each converted with what `scopes` gives it (and
/// the run's `words` after that): "SPELLING<TAB>ORIGIN<TAB>changes N uses in M files, keeps K".
std::vector<std::string> SpellingReport(const FmtSettings& settings,
                                        std::span<const WalkItem> items, const RunScopes& scopes,
                                        const ProjectLookup* words);
