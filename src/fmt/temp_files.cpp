// This file implements the registry of temporary files under one mutex and the interrupt watch
// as a thread in sigwait(3): a thread, unlike a signal handler, may take the mutex, so an
// interrupt waits for a rename in progress and then sees exactly the files that still exist.
#include "fmt/temp_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex registryMutex;
std::vector<std::string> registry;  // guarded by registryMutex

sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&signals, signal);
  return signals;
}

// Removes every registered file; the caller holds registryMutex and ends the process next.
void RemoveAllLocked() {
  for (const std::string& path : registry)
    ::unlink(path.c_str());
}

void Unregister(const std::string& path) {
  std::erase(registry, path);
}

}  // namespace

void StartInterruptWatch() {
  const sigset_t signals = InterruptSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    int signal = 0;
    while (::sigwait(&signals, &signal) != 0) {
    }
    EndRemovingTempFiles(128 + signal);
  }).detach();
}

int CreateRegisteredTempFile(const std::string& path) {
  const std::lock_guard lock(registryMutex);
  registry.push_back(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const int error = errno;
    registry.pop_back();  // the name may be another's: it must never be removed
    errno = error;
  }
  return fd;
}

int RenameRegisteredTempFile(const std::string& tempPath, const std::string& target) {
  const std::lock_guard lock(registryMutex);
  if (::rename(tempPath.c_str(), target.c_str()) != 0) return errno;
  Unregister(tempPath);
  return 0;
}

void RemoveRegisteredTempFile(const std::string& tempPath) {
  const std::lock_guard lock(registryMutex);
  ::unlink(tempPath.c_str());
  Unregister(tempPath);
}

void EndRemovingTempFiles(int status) {
  registryMutex.lock();  // held to the end: no rename starts after the removal
  RemoveAllLocked();
  ::_exit(status);
}
