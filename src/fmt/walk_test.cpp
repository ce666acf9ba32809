// The walk's order and what it takes, on a scratch tree: names in byte order at every depth,
// extensions in any letter case, hidden names, links and what the excludes leave out.
#include "fmt/walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "temp_dir.h"

namespace {

std::string Walked(const FmtSettings& settings) {
  std::string walked;
  for (const WalkItem& item : WalkPaths(settings))
    walked += item.path + (item.error.empty() ? "" : " (" + item.error + ")") + "\n";
  return walked;
}

// Subdirectories are walked at once with several jobs: the order, and which of two names of one
// file is taken, must not depend on that.
TEST(Walk, TakesSourcesInByteOrderAtEveryDepthWithAnyNumberOfJobs) {
  const TempDir dir;
  for (const char* sub : {"b", "b/Z", "a", ".hidden", "vendor", "B", "c"})
    ::mkdir((dir / sub).c_str(), 0755);
  for (const char* file : {"b/z.pas", "b/Z/y.PAS", "b/a.inc", "a/x.Dpr", "B/q.pp", "a/notes.txt",
                           ".hidden/h.pas", "a/.h.pas", "vendor/v.pas", "a/skip.bak.pas"})
    dir.Write(file, "");
  ::symlink((dir / "b/z.pas").c_str(), (dir / "a/link.pas").c_str());
  ::symlink((dir / "b").c_str(), (dir / "a/dirlink").c_str());
  // One file under two names in two directories: taken where it comes first.
  ASSERT_EQ(::link((dir / "b/z.pas").c_str(), (dir / "c/again.pas").c_str()), 0);

  for (const unsigned jobs : {1u, 2u, 4u}) {
    SCOPED_TRACE("-j" + std::to_string(jobs));
    FmtSettings settings;
    settings.paths = {dir.path(), dir / "b/z.pas", dir / "a/notes.txt", dir / "missing.pas"};
    settings.projectDir = dir.path();
    settings.exclude = {"vendor/", "*.BAK.pas"};
    settings.jobs = jobs;
    const std::string root = dir.path() + "/";
    EXPECT_EQ(Walked(settings), root + "B/q.pp\n" + root + "a/x.Dpr\n" + root + "b/Z/y.PAS\n" +
                                    root + "b/a.inc\n" + root + "b/z.pas\n" +
                                    // named: taken once, whatever its extension; a missing path
                                    root + "a/notes.txt\n" + root +
                                    "missing.pas (No such file or directory)\n");
  }
}

}  // namespace
