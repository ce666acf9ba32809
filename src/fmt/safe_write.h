// The rewrite of one file in place that never leaves it half-written and never takes what is
// not its own: the new bytes go into a file without a name in the same directory (or, where the
// file system has none, a hidden temporary file), which gets the original's owner, group,
// extended attributes (its ACL among them) and permission bits, is flushed to the disk, named
// and renamed over the original in one step, all through the directory's descriptor.
//
// The file is left as it is, with the reason, when the rewrite would change more than its bytes
// or lose another's: when it has several hard links, when this user may not write it, when the
// new file cannot keep its owner, group or attributes, when another program has it open for
// writing, and when, just before the rename, the name no longer points to the file read or the
// file has changed since it was opened (its size, its times, its links, or a broken read lease).
// What remains is a writer that changes the file in the microseconds between that check and
// the rename.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

/// Hands the new bytes of a file, piece by piece in order, to `write`, which returns false once
/// writing has failed (the rest need not come then); returns the reason of a failure of its own
/// (reading the original), empty when none.
using NewBytes = std::function<std::string(const std::function<bool(std::string_view)>& write)>;

/// A file to replace, as the run opened it.
struct OpenedFile {
  int dirFd;                  ///< Its directory, opened without following links.
  const std::string& name;    ///< Its name there.
  int fd;                     ///< The file, open for reading.
  const struct stat& status;  ///< Its status when it was opened, before it was read.
};

/// Replaces the bytes of `file` with what `newBytes` hands on. Returns the reason the file was
/// left as it is, empty when it was replaced; no temporary file is left either way.
std::string ReplaceFileSafely(const OpenedFile& file, const NewBytes& newBytes);
