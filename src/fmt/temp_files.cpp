// This file implements the registry of temporary names under one mutex: the end of the process
// takes it and holds it, so an interrupt waits for a rename in progress and then sees exactly the
// names that still exist.
#include "fmt/temp_files.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <utility>
#include <vector>

#include "os/dir_files.h"

namespace {

constexpr std::string_view kMarker = ".orvelt-";
constexpr std::size_t kUniqueLength = 6;
// Cut so that the temporary name stays within the 255 bytes of a file name.
constexpr std::size_t kLongestKeptName = 200;
constexpr int kNameAttempts = 100;

struct TempName {
  int dirFd;
  std::string name;
};

std::mutex registryMutex;
std::vector<TempName> registry;  // guarded by registryMutex
std::atomic<unsigned> tempCounter{0};

void Unregister(int dirFd, const std::string& name) {
  std::erase_if(registry,
                [&](const TempName& entry) { return entry.dirFd == dirFd && entry.name == name; });
}

// Six characters that no earlier name of this process had.
std::string NextUnique() {
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned value = tempCounter++;
  std::string unique(kUniqueLength, '0');
  for (std::size_t i = kUniqueLength; i-- > 0; value /= kDigits.size())
    unique[i] = kDigits[value % kDigits.size()];
  return unique;
}

bool IsUniqueEnding(std::string_view text) {
  return text.size() == kUniqueLength && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

}  // namespace

std::string TempNameFor(std::string_view name, std::string_view unique) {
  std::string temp = ".";
  temp += name.substr(0, kLongestKeptName);
  temp += kMarker;
  temp += std::to_string(::getpid());
  temp += '-';
  temp += unique;
  return temp;
}

bool IsStaleTempName(std::string_view name) {
  const std::size_t marker = name.rfind(kMarker);
  if (!name.starts_with('.') || marker == std::string_view::npos || marker == 0) return false;
  const std::string_view rest = name.substr(marker + kMarker.size());
  int pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (error != std::errc() || pid <= 0 || end == rest.data() + rest.size() || *end != '-') {
    return false;
  }
  if (!IsUniqueEnding(rest.substr(static_cast<std::size_t>(end - rest.data()) + 1))) return false;
  // A process that lives (also one this process may not signal) may still be writing it.
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

int NameRegisteredTempFile(int fd, int dirFd, const std::string& name, std::string& tempName) {
  int error = EEXIST;
  for (int attempt = 0; error == EEXIST && attempt < kNameAttempts; ++attempt) {
    tempName = TempNameFor(name, NextUnique());
    const std::lock_guard lock(registryMutex);
    registry.push_back({dirFd, tempName});
    error = NameUnnamedFile(fd, dirFd, tempName);
    if (error != 0) registry.pop_back();  // the name may be another's: it must never be removed
  }
  return error;
}

int CreateRegisteredTempFile(int dirFd, const std::string& name, std::string& tempName) {
  tempName = TempNameFor(name, "XXXXXX");
  // The name is known only once the file exists, so the registry waits for it under the mutex.
  const std::lock_guard lock(registryMutex);
  const int fd = CreateUniqueFile(dirFd, tempName);
  if (fd >= 0) {
    registry.push_back({dirFd, tempName});
  } else {
    tempName.clear();  // no file was made: the pattern names nothing of this run's
  }
  return fd;
}

int RenameRegisteredTempFile(int dirFd, const std::string& tempName, const std::string& name) {
  const std::lock_guard lock(registryMutex);
  if (::renameat(dirFd, tempName.c_str(), dirFd, name.c_str()) != 0) return errno;
  Unregister(dirFd, tempName);
  return 0;
}

void RemoveRegisteredTempFile(int dirFd, const std::string& tempName) {
  const std::lock_guard lock(registryMutex);
  ::unlinkat(dirFd, tempName.c_str(), 0);
  Unregister(dirFd, tempName);
}

void EndRemovingTempFiles(int status) {
  registryMutex.lock();  // held to the end: no rename starts after the removal
  for (const TempName& entry : registry)
    ::unlinkat(entry.dirFd, entry.name.c_str(), 0);
  ::_exit(status);
}
