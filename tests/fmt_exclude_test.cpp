// The project file's excludes through the real binary, wherever a file comes from (the walk, the
// command line, --files-from, --stdin-filename), read as a .gitignore with letter case ignored;
// and standard input named with --stdin-filename.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_binary.h"
#include "temp_dir.h"

namespace {

const std::string kSource = "BEGIN END.\n";
const std::string kConverted = "begin end.\n";

BinaryResult Fmt(const TempDir& dir, std::vector<std::string> args,
                 std::optional<std::string> input = std::nullopt, std::string where = "") {
  return RunBinary({.args = std::move(args),
                    .binary = kOrveltFmt,
                    .dir = where.empty() ? dir.path() : dir / where,
                    .input = std::move(input)});
}

// A project whose orvelt.toml excludes a vendor directory anywhere, generated files beside it,
// include files in any letter case and one absolute path inside it.
void WriteProject(const TempDir& dir, const std::string& moreKeys = "") {
  for (const char* sub : {"src", "src/vendor", "Gen", "src/gen", "lib"})
    ::mkdir((dir / sub).c_str(), 0755);
  dir.Write("orvelt.toml", moreKeys + "exclude = [\"vendor/\", \"./gen/*.pas\", \"*.inc\", \"" +
                               dir / "lib" + "\", \"!keep.inc\"]\n");
  for (const char* file : {"src/a.pas", "src/vendor/v.pas", "Gen/g.PAS", "src/gen/g.pas",
                           "src/X.INC", "src/keep.inc", "lib/l.pas"})
    dir.Write(file, kSource);
}

TEST(OrveltFmtExclude, HoldsForEveryFileWhoeverNamesIt) {
  const TempDir dir;
  WriteProject(dir);
  const std::string kept = "src/a.pas\nsrc/gen/g.pas\nsrc/keep.inc\n";
  const BinaryResult walked = Fmt(dir, {"-c", "."});
  EXPECT_EQ(walked.out, kept) << walked.err;
  const BinaryResult named = Fmt(dir, {"-c", "src/a.pas", "src/vendor/v.pas", "Gen/g.PAS",
                                       "src/gen/g.pas", "src/X.INC", "src/keep.inc", "lib/l.pas"});
  EXPECT_EQ(named.out, kept) << named.err;
  const BinaryResult listed =
      Fmt(dir, {"-w", "--files-from", "-"}, "src/vendor/v.pas\nGen/g.PAS\nlib/l.pas\nsrc/a.pas\n");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(dir.Read("src/a.pas"), kConverted);
  for (const char* file : {"src/vendor/v.pas", "Gen/g.PAS", "lib/l.pas", "src/X.INC"})
    EXPECT_EQ(dir.Read(file), kSource) << file;
  // From a subdirectory the patterns stay anchored at the project file's directory.
  const BinaryResult below = Fmt(dir, {"-c", "vendor/v.pas", "gen/g.pas"}, std::nullopt, "src");
  EXPECT_EQ(below.out, "gen/g.pas\n") << below.err;
  // Without a mode an excluded file is printed as it is.
  EXPECT_EQ(Fmt(dir, {"src/vendor/v.pas", "src/gen/g.pas"}).out, kSource + kConverted);
}

TEST(OrveltFmtExclude, RefusesAPatternThatCanNeverMatch) {
  for (const std::string pattern : {"/usr/lib", "../elsewhere", "/"}) {
    const TempDir dir;
    dir.Write("orvelt.toml", "exclude = [\"" + pattern + "\"]\n");
    dir.Write("a.pas", kSource);
    const BinaryResult result = Fmt(dir, {"-w", "a.pas"});
    EXPECT_EQ(result.status, 2) << pattern;
    EXPECT_NE(result.err.find("exclude \"" + pattern + "\" can never match"), std::string::npos)
        << result.err;
    EXPECT_EQ(dir.Read("a.pas"), kSource);
  }
}

TEST(OrveltFmtStdinFilename, TakesTheNamedFilesProjectFileExcludesAndName) {
  const TempDir dir;
  WriteProject(dir, "uppercase = true\ndeclared = true\n");
  ::mkdir((dir / "elsewhere").c_str(), 0755);
  dir.Write("elsewhere/orvelt.toml", "first = true\n");
  const std::string text = "VAR MyVar: INTEGER;\nBEGIN myvar := 1 END.\n";
  // Run from elsewhere: the project file is the one of the named file's directory.
  const BinaryResult printed = Fmt(dir, {"--stdin-filename", "../src/new.pas"}, text, "elsewhere");
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, "VAR MyVar: Integer;\nBEGIN MyVar := 1 END.\n");
  const BinaryResult diffed = Fmt(dir, {"-d", "--stdin-filename", "src/new.pas"}, text);
  EXPECT_NE(diffed.out.find("--- a/src/new.pas\t\n"), std::string::npos) << diffed.out;
  const BinaryResult report =
      Fmt(dir, {"-c", "--report", "text", "--stdin-filename", "src/new.pas", "-"}, text);
  EXPECT_NE(report.out.find("src/new.pas:2:7: 'myvar' -> 'MyVar' (src/new.pas:1)"),
            std::string::npos)
      << report.out;
  // An excluded file passes through unchanged; with --check it is not looked at.
  EXPECT_EQ(Fmt(dir, {"--stdin-filename", "src/vendor/new.pas"}, text).out, text);
  const BinaryResult checked = Fmt(dir, {"-c", "--stdin-filename", "src/vendor/new.pas"}, text);
  EXPECT_EQ(std::pair(checked.status, checked.out), std::pair(0, std::string()));
  // It names standard input, so it takes no other path.
  EXPECT_EQ(Fmt(dir, {"--stdin-filename", "a.pas", "src/a.pas"}, text).status, 2);
}

TEST(OrveltFmtStdinFilename, WritesNothingAfterABrokenProjectFile) {
  const TempDir dir;
  ::mkdir((dir / "src").c_str(), 0755);
  dir.Write("src/orvelt.toml", "uppercase = maybe\n");
  const BinaryResult result = Fmt(dir, {"--stdin-filename", "src/a.pas"}, "BEGIN END.\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("orvelt.toml:1"), std::string::npos) << result.err;
}

TEST(OrveltFmtGitIgnores, TheWalkPassesOverWhatGitIgnoresUnlessToldNot) {
  const std::string git = FindProgram("git");
  if (git.empty()) GTEST_SKIP() << "git is not installed";
  const TempDir dir;
  const std::vector<std::string> env = {"HOME=" + dir.path(), "GIT_CONFIG_NOSYSTEM=1"};
  ASSERT_EQ(
      RunBinary({.args = {"init", "-q"}, .binary = git, .dir = dir.path(), .env = env}).status, 0);
  for (const char* sub : {"build", "src", "src/gen"})
    ::mkdir((dir / sub).c_str(), 0755);
  dir.Write(".gitignore", "build/\n*.bak.pas\n");
  dir.Write(".git/info/exclude", "gen/\n");
  for (const char* file :
       {"a.pas", "build/b.pas", "src/c.bak.pas", "src/tracked.bak.pas", "src/gen/g.pas"})
    dir.Write(file, kSource);
  ASSERT_EQ(RunBinary({.args = {"add", "-f", "src/tracked.bak.pas"},
                       .binary = git,
                       .dir = dir.path(),
                       .env = env})
                .status,
            0);
  const auto check = [&](std::vector<std::string> args) {
    return RunBinary(
               {.args = std::move(args), .binary = kOrveltFmt, .dir = dir / "src", .env = env})
        .out;
  };
  // A tracked file is never ignored, with one job or several; a named file is taken.
  for (const char* jobs : {"-j1", "-j3"}) {
    EXPECT_EQ(check({"-c", jobs, ".."}), "../a.pas\n../src/tracked.bak.pas\n") << jobs;
  }
  EXPECT_EQ(check({"-c", "c.bak.pas"}), "c.bak.pas\n");
  EXPECT_EQ(check({"-c", "--no-ignore", ".."}),
            "../a.pas\n../build/b.pas\n../src/c.bak.pas\n../src/gen/g.pas\n"
            "../src/tracked.bak.pas\n");
}

}  // namespace
