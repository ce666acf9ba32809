// This file implements the search for names in any letter case over lstat(2) and readdir(3).
#include "os/caseless_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "os/ascii_case.h"

// A directory of "" or "." gives the bare name, so paths found under the current directory stay
// relative. A directory already ending in "/", such as "/" itself, gets no second slash.
std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty() || dir == ".") return std::string(name);
  std::string joined(dir);
  if (!joined.ends_with('/')) joined += '/';
  return joined += name;
}

std::string DirectoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // A slash only at the start means the root: "/a.pas" gives "/", not the empty string.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

const std::vector<std::string>& CaselessPaths::Listing(const std::string& dir) {
  const std::lock_guard lock(mutex_);
  // The directory is read while the lock is held, so no thread sees a half-filled list. One that
  // cannot be opened stays cached as empty, so later lookups in it fail without reading again.
  const auto [found, added] = listings_.try_emplace(dir);
  if (!added) return found->second;
  std::vector<std::string>& names = found->second;
  if (DIR* stream = ::opendir(dir.empty() ? "." : dir.c_str())) {
    while (const dirent* entry = ::readdir(stream))
      names.emplace_back(entry->d_name);
    ::closedir(stream);
  }
  // Sorting makes find_if in Find pick the first match in byte order. The list also holds "." and
  // "..".
  std::ranges::sort(names);
  return names;
}

std::string CaselessPaths::Find(std::string_view dir, std::string_view name) {
  std::string path = name.starts_with('/') ? std::string("/") : std::string(dir);
  if (name.starts_with('/')) name.remove_prefix(1);
  while (!name.empty()) {
    // With no slash left, the whole rest is the last part, and remove_prefix takes only what
    // remains.
    const std::size_t slash = std::min(name.find('/'), name.size());
    const std::string_view part = name.substr(0, slash);
    name.remove_prefix(std::min(slash + 1, name.size()));
    // Parts left empty by "//" or a trailing "/" are skipped.
    if (part.empty()) continue;
    std::string exact = JoinPath(path, part);
    struct stat status;
    // The exact spelling is tried first, so no listing is read for it. lstat does not follow a
    // final link, so a dangling link counts as found.
    if (part == "." || part == ".." || ::lstat(exact.c_str(), &status) == 0) {
      path = std::move(exact);
      continue;
    }
    // Example: for "INC/Crt.Inc", "INC" fails lstat and the listing yields "Inc". Then "CRT.INC"
    // sorts before "crt.inc" and is taken.
    const std::vector<std::string>& entries = Listing(path.empty() ? "." : path);
    const auto match = std::ranges::find_if(
        entries, [part](const std::string& entry) { return EqualIgnoringCase(entry, part); });
    if (match == entries.end()) return {};
    path = JoinPath(path, *match);
  }
  return path;
}
