// The temporary files that --write has in progress, and the ways the process ends while they
// exist. A rewrite registers its temporary file before it creates it and unregisters it once it
// is renamed over the original; an interrupt (SIGINT, SIGTERM, SIGHUP) or a fatal error removes
// every file still registered before the process ends, so no run leaves one behind unless it is
// killed outright, and then every original still holds its old or its new bytes.
#pragma once

#include <string>

/// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and every thread it starts later, and
/// starts the thread that takes them: it removes the registered files and ends the process with
/// 128 + the signal. Call once, before starting any other thread.
void StartInterruptWatch();

/// Creates `path` with O_EXCL for writing, registered for removal; returns its descriptor, or -1
/// with errno set (nothing stays registered then).
int CreateRegisteredTempFile(const std::string& path);

/// Renames the registered `tempPath` over `target` and unregisters it, as one step that an
/// interrupt cannot split; returns 0 or the errno of the failed rename (the file stays
/// registered).
int RenameRegisteredTempFile(const std::string& tempPath, const std::string& target);

/// Removes the registered `tempPath` and unregisters it.
void RemoveRegisteredTempFile(const std::string& tempPath);

/// Removes every registered file and ends the process with `status` at once.
[[noreturn]] void EndRemovingTempFiles(int status);
