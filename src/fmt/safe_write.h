// The rewrite of one file in place that never leaves it half-written: the new bytes go into a
// temporary file beside it (a name beginning with ".", so that no walk takes it), which gets the
// original's permission bits (and its owner and group where the process may give them), is
// flushed to the disk and then renamed over the original in one step.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

/// Hands the new bytes of a file, piece by piece in order, to `write`, which returns false once
/// writing has failed (the rest need not come then); returns the reason of a failure of its own
/// (reading the original), empty when none.
using NewBytes = std::function<std::string(const std::function<bool(std::string_view)>& write)>;

/// Replaces the bytes of the file `path`, whose status (as read) is `original`, with what
/// `newBytes` hands on. Returns the reason of a failure, empty when done; after a failure the
/// file is as it was and no temporary file is left.
std::string ReplaceFileSafely(const std::string& path, const struct stat& original,
                              const NewBytes& newBytes);
