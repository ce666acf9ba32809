// This file implements the walk over opendir(3) and stat(2), and the reading of path lists.
#include "fmt/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "fmt/exclude_patterns.h"
#include "fmt/git_ignores.h"
#include "os/ascii_case.h"
#include "os/whole_file.h"

namespace {

constexpr std::string_view kNotRegular = "not a regular file or directory";

std::string Join(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

class Walker {
 public:
  explicit Walker(const FmtSettings& settings) : settings_(settings) {}

  void Named(const std::string& path) {
    if (path == kStandardInputName) {
      items_.push_back({path, {}});
      return;
    }
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
      items_.push_back({path, std::strerror(errno)});
    } else if (S_ISDIR(status.st_mode)) {
      if (!settings_.noIgnore) ignores_.AddRoot(path);
      Directory(path);
    } else if (S_ISREG(status.st_mode)) {
      File(path, status);
    } else {
      items_.push_back({path, std::string(kNotRegular)});
    }
  }

  std::vector<WalkItem> Take() { return std::move(items_); }

 private:
  void File(const std::string& path, const struct stat& status) {
    if (seen_.insert({status.st_dev, status.st_ino}).second) items_.push_back({path, {}});
  }

  void Directory(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
      items_.push_back({path, std::strerror(errno)});
      return;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
      items_.push_back({path, std::strerror(error)});
      return;
    }
    std::ranges::sort(names);
    for (const std::string& name : names) {
      const std::string child = Join(path, name);
      struct stat status;
      if (::lstat(child.c_str(), &status) != 0) {
        items_.push_back({child, std::strerror(errno)});
      } else if (S_ISDIR(status.st_mode)) {
        if (!Excluded(child, true) && !ignores_.Ignored(child)) Directory(child);
      } else if (S_ISREG(status.st_mode) && HasExtension(name) && !Excluded(child, false) &&
                 !ignores_.Ignored(child)) {
        File(child, status);
      }
    }
  }

  bool HasExtension(std::string_view name) const {
    return std::ranges::any_of(settings_.extensions, [&](const std::string& extension) {
      return EndsWithIgnoringCase(name, extension);
    });
  }

  // The project file's excludes, as they hold for every file of the run.
  bool Excluded(const std::string& path, bool isDirectory) const {
    return excludes_.Excludes(path, isDirectory);
  }

  const FmtSettings& settings_;
  std::string refusal_;  // refused before the walk, by the run
  const ExcludePatterns excludes_{settings_.exclude, settings_.projectDir, refusal_};
  GitIgnores ignores_;
  std::vector<WalkItem> items_;
  std::set<std::pair<dev_t, ino_t>> seen_;
};

}  // namespace

std::vector<WalkItem> WalkPaths(const FmtSettings& settings) {
  Walker walker(settings);
  for (const std::string& path : settings.paths)
    walker.Named(path);
  return walker.Take();
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return path != kStandardInputName && ::stat(path.c_str(), &status) == 0 &&
         S_ISDIR(status.st_mode);
}

std::string ReadPathList(const std::string& listPath, bool nulSeparated,
                         std::vector<std::string>& paths) {
  const bool standardInput = listPath == kStandardInputName;
  const int fd = standardInput ? STDIN_FILENO : ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string bytes;
  const int error = ReadAll(fd, bytes) ? 0 : errno;
  if (!standardInput) ::close(fd);
  if (error != 0) return std::strerror(error);
  const char separator = nulSeparated ? '\0' : '\n';
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find(separator, start), bytes.size());
    if (end > start) paths.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return {};
}
