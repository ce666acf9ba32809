// Read leases: a file that a run reads and then replaces is leased for reading, so that another
// program that opens it for writing, or truncates it, breaks the lease and the run knows that the
// file may be changing under it. The kernel tells with a signal (SIGIO, with the descriptor); the
// handler notes it and gives the lease up at once, so that the other program waits no longer.
// Only the file's owner (or a privileged process) may lease it, and not every file system can.
#pragma once

/// What came of asking for a read lease.
enum class LeaseTaken {
  Held,            ///< The lease is held: a conflicting open breaks it.
  OpenForWriting,  ///< Another descriptor has the file open for writing now.
  Unavailable,     ///< Not this process's file, or a file system without leases.
};

/// Takes a read lease on `fd`, open for reading only.
LeaseTaken TakeReadLease(int fd);

/// Whether the lease on `fd` was broken since it was taken.
bool ReadLeaseBroken(int fd);

/// Gives up the lease on `fd`, if one is held; before the descriptor is closed.
void DropReadLease(int fd);
