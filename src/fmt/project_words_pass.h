// The pass before the conversions that gathers a run's word lists and dialect words: the
// command line's --words files first, then the project file's `word-files` and `words`, which
// yield to them, then the dialect. The declarations of the run's files are the scope pass's
// (scope_pass.h).
#pragma once

#include <string>

#include "convert/project_words.h"
#include "fmt/settings.h"

/// Gathers into `words` what `settings` asks for from the word lists and the dialect. Returns
/// the refusal of a word list, empty when there is none.
std::string GatherProjectWords(const FmtSettings& settings, ProjectWords& words);
