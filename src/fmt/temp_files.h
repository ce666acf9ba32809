// The temporary files of --write: their names, the ones that have a name at the moment, and the
// ways the process ends while any exist. A new text is written into a file without a name where
// the file system allows it, which needs no cleaning up; it gets a temporary name beside the
// original just before it is renamed over it (or, where unnamed files are not possible, is made
// under that name). A name is registered before it is made and unregistered once it is renamed
// over the original or removed; an interrupt (SIGINT, SIGTERM, SIGHUP) or a fatal error removes
// every name still registered before the process ends, so no run leaves one behind unless it is
// killed outright, and then every original still holds its old or its new bytes.
//
// A temporary name is ".NAME.orvelt-PID-XXXXXX": hidden, so that no walk takes it, and naming
// the process that made it, so that a later run can tell the leftovers of a killed run.
#pragma once

#include <string>
#include <string_view>

/// The temporary name for the file `name` with the unique ending `unique` (six characters,
/// "XXXXXX" for CreateUniqueFile to fill in).
std::string TempNameFor(std::string_view name, std::string_view unique);

/// Whether `name` is a temporary name whose process has ended (a leftover of a killed run).
bool IsStaleTempName(std::string_view name);

/// Gives the unnamed file `fd` a new temporary name for `name` in `dirFd`, registered; the name
/// goes into `tempName`. Returns 0 or the errno of the failure (nothing stays registered then).
int NameRegisteredTempFile(int fd, int dirFd, const std::string& name, std::string& tempName);

/// Creates a new file in `dirFd` under a registered temporary name for `name`, for writing; the
/// name goes into `tempName`. Returns the descriptor, or -1 with errno set (nothing stays
/// registered then, and `tempName` is empty).
int CreateRegisteredTempFile(int dirFd, const std::string& name, std::string& tempName);

/// Renames the registered `tempName` over `name` in `dirFd` and unregisters it, as one step that
/// an interrupt cannot split; returns 0 or the errno of the failed rename (the file stays
/// registered).
int RenameRegisteredTempFile(int dirFd, const std::string& tempName, const std::string& name);

/// Removes the registered `tempName` from `dirFd` and unregisters it.
void RemoveRegisteredTempFile(int dirFd, const std::string& tempName);

/// Removes every registered file and ends the process with `status` at once; the end of an
/// interrupted run (os/interrupts.h) and of a fatal error.
[[noreturn]] void EndRemovingTempFiles(int status);
