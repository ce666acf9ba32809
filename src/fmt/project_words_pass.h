// The pass before the conversions that gathers a run's project words: the word lists (files and
// the project file's `words`), the dialect and, with --declared, the declarations of every file
// of the run, read in the run's order (each file top to bottom) on the run's threads and taken
// in that order, so that the first declaration of a name is the same for every -j. A file is
// read into a worker's buffer and let go; only the names stay (standard input, which cannot be
// read twice, is the exception: it is kept whole while the run lasts).
#pragma once

#include <span>
#include <string>

#include "convert/project_words.h"
#include "fmt/settings.h"
#include "fmt/walk.h"

/// Gathers into `words` what `settings` asks for from the word lists, the dialect and, with
/// `settings.declared`, the files of `items` (failed paths are passed over: the conversion
/// reports them; standard input is read whole and put back for the conversion to read again).
/// Returns the refusal of a word list, empty when there is none.
std::string GatherProjectWords(const FmtSettings& settings, std::span<const WalkItem> items,
                               ProjectWords& words);
