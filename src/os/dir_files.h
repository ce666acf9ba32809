// Files reached through directory descriptors, for a program that writes into a tree that others
// may change while it runs: a directory is opened without following any symbolic link on its
// path, and the files in it are opened, created, linked and renamed relative to that descriptor,
// so that no name resolved after the walk can lead out of the tree. A new file is made without a
// name (O_TMPFILE) and named only once it is complete, so that a killed process leaves nothing
// behind in nearly every case.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

/// Opens the directory at the absolute `path` (no "." or ".." in it) without following a
/// symbolic link anywhere on it, as a descriptor for the *at calls (O_PATH). Returns -1 with
/// errno set: ELOOP or ENOTDIR where a component is a link or no directory.
int OpenDirectoryNoFollow(std::string_view path);

/// Opens the entry `name` of the directory `dirFd` for reading, without following a symbolic
/// link (ELOOP) and without waiting for the writer of a fifo: the descriptor is non-blocking until
/// MakeBlocking (which a regular file does not need). -1 with errno set.
int OpenEntryForReading(int dirFd, const char* name);

/// Opens `path`, following links as a name the user gave does, for reading without waiting for
/// the writer of a fifo: non-blocking until MakeBlocking. -1 with errno set.
int OpenPathForReading(const std::string& path);

/// Makes the reads of `fd` wait for data again.
void MakeBlocking(int fd);

/// Creates a file without a name in the directory `dirFd`, open for writing, with the
/// permission bits `mode`. -1 with errno set; EOPNOTSUPP (or EISDIR on an old kernel) where the
/// file system cannot.
int CreateUnnamedFile(int dirFd, mode_t mode);

/// Gives the unnamed file `fd` the name `name` in `dirFd`; returns 0, or the errno of the failure
/// (EEXIST when the name is taken).
int NameUnnamedFile(int fd, int dirFd, const std::string& name);

/// Creates a new file in `dirFd` for writing, with the permission bits 0600, whose name is
/// `pattern` with its last six characters ("XXXXXX") replaced to make it unique, as mkostemp
/// does; `pattern` becomes that name. -1 with errno set.
int CreateUniqueFile(int dirFd, std::string& pattern);

/// Copies every extended attribute of the file `from` to the file `to`, the POSIX access ACL
/// (system.posix_acl_access) among them, and removes an access ACL that `to` has (from a default
/// ACL of its directory) and `from` has not. Returns 0, or the errno of the failure with the
/// attribute's name in `failed`.
int CopyExtendedAttributes(int from, int to, std::string& failed);
