// The rewrite of one file in place that never leaves it half-written: the new bytes go into a
// temporary file beside it (a name beginning with ".", so that no walk takes it), which gets the
// original's permission bits (and its owner and group where the process may give them), is
// flushed to the disk and then renamed over the original in one step.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

/// Replaces the bytes of the file `path`, whose status (as read) is `original`, with `bytes`.
/// Returns the reason of a failure, empty when done; after a failure the file is as it was and no
/// temporary file is left.
std::string ReplaceFileSafely(const std::string& path, const struct stat& original,
                              std::string_view bytes);
