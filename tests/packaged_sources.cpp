// This file implements the listing of packaged Pascal sources through dpkg.
#include "packaged_sources.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "os/ascii_case.h"
#include "run_binary.h"

namespace {

// Extensions are compared with EndsWithIgnoringCase, so an upper-case .PAS counts too.
const std::vector<std::string> kPascalExtensions = {".pas", ".pp", ".inc", ".dpr", ".dpk", ".lpr"};

// Splits at newlines and drops empty lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

bool IsRegularFile(const std::string& path) {
  struct stat status;
  // stat follows symbolic links, so a link to a regular file counts and a dangling one does not.
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::vector<std::string> PackagedPascalFiles(const std::vector<std::string>& patterns) {
  const std::string query = FindProgram("dpkg-query"), dpkg = FindProgram("dpkg");
  // Without dpkg-query or dpkg the result is empty.
  if (query.empty() || dpkg.empty()) return {};
  std::vector<std::string> args = {"-W", "-f=${Package} ${Status}\n"};
  args.insert(args.end(), patterns.begin(), patterns.end());
  std::vector<std::string> files;
  for (const std::string& line : Lines(RunBinary({.args = args, .binary = query}).out)) {
    // Only packages whose status line ends in "install ok installed" are used, and the package
    // name is the text before the first space.
    if (!line.ends_with(" install ok installed")) continue;
    const std::string package = line.substr(0, line.find(' '));
    for (const std::string& path :
         Lines(RunBinary({.args = {"-L", package}, .binary = dpkg}).out)) {
      const bool pascal = std::ranges::any_of(kPascalExtensions, [&](const std::string& extension) {
        return EndsWithIgnoringCase(path, extension);
      });
      // dpkg -L names directories as well as files, so only regular files with a Pascal extension
      // are kept.
      if (pascal && IsRegularFile(path)) files.push_back(path);
    }
  }
  // Sorting by bytes makes the order independent of the package order.
  std::ranges::sort(files);
  return files;
}
