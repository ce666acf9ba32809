// This file implements the walk over directory descriptors (openat(2), fstatat(2),
// fdopendir(3)), and the reading of path lists.
#include "fmt/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

#include "fmt/exclude_patterns.h"
#include "fmt/git_ignores.h"
#include "fmt/parallel_run.h"
#include "fmt/temp_files.h"
#include "fmt/whole_inputs.h"
#include "os/ascii_case.h"
#include "os/dir_files.h"

namespace {

constexpr std::string_view kNotRegular = "not a regular file or directory";
constexpr std::string_view kLeftoverRemoved =
    "removed this temporary file, which a run that was killed left";

std::string Join(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

// The real path of `path`, every link on it followed; false with errno set when there is none.
bool RealPath(const std::string& path, std::string& real) {
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr),
                                                          &::free);
  if (!resolved) return false;
  real = resolved.get();
  return true;
}

// A descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A walked item with the identity of its file (device and inode), by which a file reached twice
// is taken once.
struct Walked {
  WalkItem item;
  dev_t device = 0;
  ino_t inode = 0;
};

class Walker {
 public:
  explicit Walker(const FmtSettings& settings) : settings_(settings) {}

  void Named(const std::string& path) {
    if (path == kStandardInputName) {
      walked_.push_back({.item = {.path = path}});
      return;
    }
    struct stat status;
    std::string real;
    if (::stat(path.c_str(), &status) != 0 || !RealPath(path, real)) {
      Failed(walked_, path, std::strerror(errno));
    } else if (S_ISDIR(status.st_mode)) {
      if (!settings_.noIgnore) ignores_.AddRoot(path);
      const Descriptor dir(OpenDirectoryNoFollow(real));
      const Descriptor listing(
          dir.get() < 0 ? -1 : ::openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (listing.get() < 0) {
        Failed(walked_, path, std::strerror(errno));
      } else {
        std::vector<Walked> below =
            Directory(listing.get(), path, std::make_shared<const std::string>(real));
        std::ranges::move(below, std::back_inserter(walked_));
      }
    } else if (S_ISREG(status.st_mode)) {
      const std::size_t slash = real.rfind('/');
      File(walked_, path, status,
           std::make_shared<const std::string>(slash == 0 ? "/" : real.substr(0, slash)),
           real.substr(slash + 1));
    } else {
      Failed(walked_, path, std::string(kNotRegular));
    }
  }

  // What was walked, a file reached twice taken where it came first.
  std::vector<WalkItem> Take() {
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<WalkItem> items;
    items.reserve(walked_.size());
    for (Walked& walked : walked_) {
      if (walked.item.IsFile() && walked.item.dir != nullptr &&
          !seen.insert({walked.device, walked.inode}).second) {
        continue;
      }
      items.push_back(std::move(walked.item));
    }
    return items;
  }

 private:
  static void Failed(std::vector<Walked>& out, const std::string& path, std::string error) {
    out.push_back({.item = {.path = path, .error = std::move(error)}});
  }

  static void File(std::vector<Walked>& out, const std::string& path, const struct stat& status,
                   const std::shared_ptr<const std::string>& dir, std::string name) {
    out.push_back({.item = {.path = path, .dir = dir, .name = std::move(name)},
                   .device = status.st_dev,
                   .inode = status.st_ino});
  }

  // Walks the directory open as `fd` (for reading), shown as `path`, whose real path is `real`,
  // and returns what it holds in order. With more than one job its subdirectories are walked at
  // once, each opened by the task that walks it.
  std::vector<Walked> Directory(int fd, const std::string& path,
                                const std::shared_ptr<const std::string>& real) const {
    std::vector<Walked> out;
    std::vector<std::string> names;
    if (const int error = ListNames(fd, names)) {
      Failed(out, path, std::strerror(error));
      return out;
    }
    // Each subdirectory's items go where its name stands among the others.
    struct Subdirectory {
      std::size_t at;  // in `out`, before the items that follow it
      std::string name;
      std::vector<Walked> items;
    };
    std::vector<Subdirectory> subdirectories;
    for (const std::string& name : names) {
      const std::string child = Join(path, name);
      if (name.starts_with('.')) {
        if (settings_.mode == FmtMode::Write && IsStaleTempName(name)) {
          RemoveLeftover(out, fd, child, name);
        }
        continue;
      }
      struct stat status;
      if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        Failed(out, child, std::strerror(errno));
      } else if (S_ISDIR(status.st_mode)) {
        if (Excluded(child, true) || ignores_.Ignored(*real, name)) continue;
        subdirectories.push_back({out.size(), name, {}});
      } else if (S_ISREG(status.st_mode) && HasExtension(name) && !Excluded(child, false) &&
                 !ignores_.Ignored(*real, name)) {
        File(out, child, status, real, name);
      }
    }
    const auto walk = [&](Subdirectory& sub) {
      const std::string child = Join(path, sub.name);
      const Descriptor opened(
          ::openat(fd, sub.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (opened.get() < 0) {
        Failed(sub.items, child, std::strerror(errno));
        return;
      }
      const std::string parent = *real == "/" ? "" : *real;
      sub.items = Directory(opened.get(), child,
                            std::make_shared<const std::string>(parent + "/" + sub.name));
    };
    if (settings_.jobs > 1 && subdirectories.size() > 1) {
      tbb::parallel_for(std::size_t{0}, subdirectories.size(),
                        [&](std::size_t index) { walk(subdirectories[index]); });
    } else {
      std::ranges::for_each(subdirectories, walk);
    }
    if (subdirectories.empty()) return out;
    std::vector<Walked> merged;
    std::size_t from = 0;
    for (Subdirectory& sub : subdirectories) {
      std::move(out.begin() + from, out.begin() + sub.at, std::back_inserter(merged));
      std::ranges::move(sub.items, std::back_inserter(merged));
      from = sub.at;
    }
    std::move(out.begin() + from, out.end(), std::back_inserter(merged));
    return merged;
  }

  // The names in the directory open as `fd`, sorted by their bytes; returns 0 or errno.
  static int ListNames(int fd, std::vector<std::string>& names) {
    const int copy = ::dup(fd);  // closedir closes the descriptor it was made from
    DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (dir == nullptr) {
      const int error = errno;
      if (copy >= 0) ::close(copy);
      return error;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    const int error = errno;
    ::closedir(dir);
    std::ranges::sort(names);
    return error;
  }

  // Removes the temporary file `name` that a killed run left in the directory open as `fd`.
  static void RemoveLeftover(std::vector<Walked>& out, int fd, const std::string& path,
                             const std::string& name) {
    struct stat status;
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
      return;
    }
    if (::unlinkat(fd, name.c_str(), 0) == 0) {
      out.push_back({.item = {.path = path, .notice = std::string(kLeftoverRemoved)}});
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
  std::vector<Walked> walked_;
};

}  // namespace

std::vector<WalkItem> WalkPaths(const FmtSettings& settings) {
  Walker walker(settings);
  const auto walk = [&] {
    for (const std::string& path : settings.paths)
      walker.Named(path);
  };
  if (settings.jobs > 1) {
    RunOnThreads(settings.jobs, [&] {
      // Wakes the other threads now, so that they are up when the first directory is listed
      // (git is asked about ignored files before that).
      tbb::this_task_arena::enqueue([] {});
      walk();
    });
  } else {
    walk();
  }
  return walker.Take();
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return path != kStandardInputName && ::stat(path.c_str(), &status) == 0 &&
         S_ISDIR(status.st_mode);
}

std::string ReadPathList(const std::string& listPath, bool nulSeparated,
                         std::vector<std::string>& paths) {
  std::string bytes;
  if (std::string failure = ReadWholeInput(listPath, bytes, kLargestPathList); !failure.empty()) {
    return failure;
  }
  const char separator = nulSeparated ? '\0' : '\n';
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find(separator, start), bytes.size());
    if (end > start) paths.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return {};
}
