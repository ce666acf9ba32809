// This file implements the questions to git about ignored paths.
#include "fmt/git_ignores.h"

#include <stdlib.h>

#include <memory>
#include <string_view>

#include "os/child_process.h"

namespace {

// Empty when realpath fails; the root is then ignored as if git had not answered.
std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace

void GitIgnores::AddRoot(const std::string& dir) {
  // Without git, or outside a work tree, nothing is added.
  const ChildResult top = RunChild({"git", "-C", dir, "rev-parse", "--show-toplevel"});
  if (top.startError != 0 || top.status != 0) return;
  const std::string root = RealPath(top.out.substr(0, top.out.find('\n')));
  // The insert fails for a work tree already asked, so each one is listed once even when reached
  // from several directories.
  if (root.empty() || !workTrees_.insert(root).second) return;
  const ChildResult listed =
      RunChild({"git", "--no-optional-locks", "-C", root, "ls-files", "-z", "--others", "--ignored",
                "--exclude-standard", "--directory"});
  if (listed.status != 0) return;
  std::string_view names = listed.out;
  while (!names.empty()) {
    const std::size_t end = std::min(names.find('\0'), names.size());
    std::string_view name = names.substr(0, end);
    names.remove_prefix(std::min(end + 1, names.size()));
    while (name.ends_with('/'))
      name.remove_suffix(1);
    if (!name.empty()) ignored_.insert(root + "/" + std::string(name));
  }
}

bool GitIgnores::Ignored(const std::string& realDir, const std::string& name) const {
  if (ignored_.empty()) return false;
  // The root "/" would otherwise give "//name"; with "/" and "x" the key is "/x".
  return ignored_.contains((realDir == "/" ? std::string() : realDir) + "/" + name);
}
