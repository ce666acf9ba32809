// This file implements the read leases over fcntl(2) F_SETLEASE and a SIGIO handler that learns
// the descriptor from F_SETSIG's siginfo.
#include "os/read_lease.h"

#include <fcntl.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

// A flag per descriptor number; a lease on a higher descriptor is not taken.
constexpr int kDescriptors = 4096;
std::atomic<bool> broken[kDescriptors];

void OnLeaseBreak(int, siginfo_t* info, void*) {
  // Only async-signal-safe work: fcntl, and a lock-free store.
  const int fd = info->si_fd;
  if (fd < 0 || fd >= kDescriptors) return;
  broken[fd].store(true);
  ::fcntl(fd, F_SETLEASE, F_UNLCK);
}

void InstallHandler() {
  struct sigaction action = {};
  action.sa_sigaction = OnLeaseBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  ::sigaction(SIGIO, &action, nullptr);
}

}  // namespace

LeaseTaken TakeReadLease(int fd) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  if (fd < 0 || fd >= kDescriptors) return LeaseTaken::Unavailable;
  broken[fd].store(false);
  if (::fcntl(fd, F_SETSIG, SIGIO) != 0) return LeaseTaken::Unavailable;
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) return LeaseTaken::Held;
  return errno == EAGAIN ? LeaseTaken::OpenForWriting : LeaseTaken::Unavailable;
}

bool ReadLeaseBroken(int fd) {
  return fd >= 0 && fd < kDescriptors && broken[fd].load();
}

void DropReadLease(int fd) {
  ::fcntl(fd, F_SETLEASE, F_UNLCK);
}
