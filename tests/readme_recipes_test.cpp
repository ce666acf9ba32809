// Where users meet ORVELT, run as they run it: the README's demo and the diff it shows, the
// pre-commit hook in a scratch repository, orvelt-fmt as vim's filter and as a CI gate.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pascal_text.h"
#include "readme_text.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(Readme, DemoShowsTheDiffOfTheSampleThatOrveltMakes) {
  const std::string diff = FindProgram("diff");
  if (diff.empty()) GTEST_SKIP() << "diff is not installed";
  const TempDir dir;
  dir.Write("demo.pas", ReadFile(std::string(ORVELT_SOURCE_DIR) + "/sample/demo.pas"));
  ASSERT_EQ(RunBinary({.args = {"demo"}, .dir = dir.path()}).status, 0);

  const BinaryResult shown =
      RunBinary({.args = {"-u", "demo.old", "demo.pas"}, .binary = diff, .dir = dir.path()});
  EXPECT_EQ(shown.status, 1);
  const std::string excerpt = ReadmeBlockAfter("Among the lines of that diff:");
  EXPECT_NE(excerpt, "");
  EXPECT_NE(WithoutCarriageReturns(shown.out).find(excerpt), std::string::npos) << shown.out;
}

// A scratch git repository of Pascal sources, with everything its tools run with kept inside:
// the home directory, pre-commit's cache and git's configuration. The built orvelt-fmt comes
// first on PATH, and a proxy that refuses every connection stands in for the network.
class Project {
 public:
  Project() {
    ::mkdir((dir_ / "home").c_str(), 0755);
    ::mkdir((dir_ / "repo").c_str(), 0755);
    env_ = {"PATH=" + std::filesystem::path(kOrveltFmt).parent_path().string() +
                ":/usr/local/bin:/usr/bin:/bin",
            "HOME=" + dir_ / "home",
            "PRE_COMMIT_HOME=" + dir_ / "home/pre-commit",
            "GIT_CONFIG_NOSYSTEM=1",
            "GIT_AUTHOR_NAME=Tester",
            "GIT_AUTHOR_EMAIL=tester@orvelt.invalid",
            "GIT_COMMITTER_NAME=Tester",
            "GIT_COMMITTER_EMAIL=tester@orvelt.invalid",
            "http_proxy=http://127.0.0.1:9",
            "https_proxy=http://127.0.0.1:9",
            "LC_ALL=C.UTF-8"};
  }

  const TempDir& dir() const { return dir_; }
  std::string Repo() const { return dir_ / "repo"; }

  /// Runs `program` (found on PATH) in `where`, a directory of the scratch directory.
  BinaryResult Run(const std::string& program, std::vector<std::string> args,
                   const std::string& where = "repo") const {
    return RunBinary({.args = std::move(args),
                      .binary = FindProgram(program),
                      .dir = dir_ / where,
                      .env = env_,
                      .timeLimit = 60});
  }

  /// Runs git in `where` and expects it to succeed; returns its standard output.
  std::string Git(std::vector<std::string> args, const std::string& where = "repo") const {
    const BinaryResult result = Run("git", std::move(args), where);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return result.out;
  }

 private:
  TempDir dir_;
  std::vector<std::string> env_;
};

const std::string kBadlyCased = "PROGRAM Hello;\nBEGIN WRITELN('BEGIN') END.\n";
const std::string kConverted = "program Hello;\nbegin Writeln('BEGIN') end.\n";

// The repository's hook definition, committed into a scratch repository of its own: the project
// takes the hook from there, by a local path, as it would from ORVELT's repository.
std::string HookRepository(const Project& project) {
  ::mkdir((project.dir() / "hooks").c_str(), 0755);
  project.dir().Write("hooks/.pre-commit-hooks.yaml",
                      ReadFile(std::string(ORVELT_SOURCE_DIR) + "/.pre-commit-hooks.yaml"));
  project.Git({"init", "-q"}, "hooks");
  project.Git({"add", "."}, "hooks");
  project.Git({"commit", "-q", "-m", "hooks"}, "hooks");
  return project.dir() / "hooks";
}

bool HasPreCommitAndGit() {
  return !FindProgram("pre-commit").empty() && !FindProgram("git").empty();
}

TEST(PreCommitHook, TryRepoFailsOnABadlyCasedFileAndShowsTheFix) {
  if (!HasPreCommitAndGit()) GTEST_SKIP() << "pre-commit or git is not installed";
  const Project project;
  const std::string hooks = HookRepository(project);
  project.Git({"init", "-q"});
  project.dir().Write("repo/Hello.PAS", kBadlyCased);
  project.dir().Write("repo/notes.txt", "BEGIN\n");
  project.Git({"add", "."});

  const BinaryResult tried = project.Run(
      "pre-commit", {"try-repo", hooks, "orvelt-fmt", "--all-files", "--show-diff-on-failure"});
  EXPECT_EQ(tried.status, 1) << tried.out << tried.err;
  EXPECT_NE(tried.out.find("files were modified by this hook"), std::string::npos) << tried.out;
  for (const std::string line :
       {"\n-BEGIN WRITELN('BEGIN') END.\n", "\n+begin Writeln('BEGIN') end.\n"})
    EXPECT_NE(tried.out.find(line), std::string::npos) << tried.out;
  EXPECT_EQ(project.dir().Read("repo/Hello.PAS"), kConverted);
  EXPECT_EQ(project.dir().Read("repo/notes.txt"), "BEGIN\n");
}

// The README's three lines, with the hook repository's path and commit filled in, installed as
// the project's hook: the commit of a badly cased file fails, leaves it converted, and the
// commit of the converted file goes through.
TEST(PreCommitHook, TheReadmeConfigurationStopsACommitUntilTheFileIsConverted) {
  if (!HasPreCommitAndGit()) GTEST_SKIP() << "pre-commit or git is not installed";
  const Project project;
  const std::string hooks = HookRepository(project);
  std::string config = ReadmeBlockAfter("lines under `repos:` in its `.pre-commit-config.yaml`:");
  const std::string rev = project.Git({"rev-parse", "HEAD"}, "hooks");
  for (const auto& [key, value] :
       {std::pair{std::string("repo: "), hooks + "\n"}, std::pair{std::string("rev: "), rev}}) {
    const std::size_t at = config.find(key);
    ASSERT_NE(at, std::string::npos) << config;
    config.replace(at + key.size(), config.find('\n', at) + 1 - at - key.size(), value);
  }
  project.Git({"init", "-q"});
  project.dir().Write("repo/.pre-commit-config.yaml", config);
  project.dir().Write("repo/Hello.pas", kBadlyCased);
  project.Git({"add", "."});
  const BinaryResult installed = project.Run("pre-commit", {"install"});
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

  const BinaryResult refused = project.Run("git", {"commit", "-q", "-m", "hello"});
  EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
  // git gives its hooks standard error for their standard output.
  EXPECT_NE(refused.err.find("files were modified by this hook"), std::string::npos) << refused.err;
  EXPECT_EQ(project.dir().Read("repo/Hello.pas"), kConverted);
  EXPECT_NE(project.Git({"diff"}).find("+begin Writeln('BEGIN') end."), std::string::npos);

  project.Git({"add", "Hello.pas"});
  project.Git({"commit", "-q", "-m", "hello"});
  EXPECT_EQ(project.Git({"show", "HEAD:Hello.pas"}), kConverted);
}

// The README's editor recipe, `:%!orvelt-fmt`, in vim driven in Ex mode: the buffer it writes
// back is what orvelt-fmt makes of the file, line ends included.
TEST(EditorFilter, VimFiltersTheWholeBufferThroughOrveltFmt) {
  const std::string vim = FindProgram("vim");
  if (vim.empty()) GTEST_SKIP() << "vim is not installed";
  const struct {
    std::string command;
    std::string text;
    CaseOptions options;
  } cases[] = {
      {"%!orvelt-fmt", "PROGRAM x;\nBEGIN writeln('BEGIN') END.\n", {}},
      {"%!orvelt-fmt", "uses CRT, dos;\r\nbegin CLRSCR end.\r\n", {}},
      {"%!orvelt-fmt -U", "program x; begin GotoXY(1, 1) end.\n", {.OptUppercase = true}},
      {"%!orvelt-fmt", GeneratePascalText(64 * 1024, 11) + "\r\n", {}},
  };
  const std::string path = "PATH=" + std::filesystem::path(kOrveltFmt).parent_path().string() +
                           ":/usr/local/bin:/usr/bin:/bin";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " on " + c.text.substr(0, 40));
    const TempDir dir;
    dir.Write("edited.pas", c.text);
    const BinaryResult edited =
        RunBinary({.args = {"-N", "-u", "NONE", "-i", "NONE", "-es", "edited.pas"},
                   .binary = vim,
                   .dir = dir.path(),
                   .input = c.command + "\nwq\n",
                   .env = {path, "HOME=" + dir.path(), "SHELL=/bin/sh"},
                   .timeLimit = 60});
    EXPECT_EQ(edited.status, 0) << edited.out << edited.err;
    const std::string converted = dir.Read("edited.pas");
    EXPECT_NE(converted, c.text);
    EXPECT_EQ(converted, ExpectedFmt(c.text, c.options));
  }
}

// The CI recipe, `orvelt-fmt --check .` at the project's root: it fails the job and names the
// file to convert, passes over hidden directories and other files, and passes once the tree is
// converted with -w.
TEST(CiGate, CheckOfTheProjectRootFailsUntilTheTreeIsConverted) {
  const TempDir dir;
  for (const char* sub : {"src", "src/sub", ".git"})
    ::mkdir((dir / sub).c_str(), 0755);
  dir.Write("src/sub/Bad.PAS", kBadlyCased);
  dir.Write("src/good.pas", kConverted);
  dir.Write(".git/hidden.pas", kBadlyCased);
  dir.Write("notes.txt", kBadlyCased);
  const auto run = [&](std::vector<std::string> args) {
    return RunBinary({.args = std::move(args), .binary = kOrveltFmt, .dir = dir.path()});
  };

  const BinaryResult failing = run({"--check", "."});
  EXPECT_EQ(failing.status, 1);
  EXPECT_EQ(failing.out, "src/sub/Bad.PAS\n");
  EXPECT_EQ(failing.err, "");
  EXPECT_EQ(run({"-w", "."}).status, 0);
  const BinaryResult passing = run({"--check", "."});
  EXPECT_EQ(passing.status, 0);
  EXPECT_EQ(passing.out, "");
  EXPECT_EQ(dir.Read("src/sub/Bad.PAS"), kConverted);
  EXPECT_EQ(dir.Read(".git/hidden.pas"), kBadlyCased);
  EXPECT_EQ(dir.Read("notes.txt"), kBadlyCased);
}

// The README's recipe for exactly the tracked files, run by the shell as it stands there: it takes
// PROG.PAS and Util.Inc, and leaves untracked and other files alone.
TEST(TrackedFiles, TheReadmeRecipeConvertsEveryTrackedSourceInAnyLetterCase) {
  if (FindProgram("git").empty()) GTEST_SKIP() << "git is not installed";
  const Project project;
  project.Git({"init", "-q"});
  ::mkdir((project.dir() / "repo/lib").c_str(), 0755);
  for (const char* name : {"repo/PROG.PAS", "repo/lib/Util.Inc", "repo/untracked.pas"})
    project.dir().Write(name, kBadlyCased);
  project.dir().Write("repo/notes.txt", kBadlyCased);
  project.Git({"add", "PROG.PAS", "lib/Util.Inc", "notes.txt"});
  const std::string recipe = ReadmeBlockAfter(
      "DOS\n  sources are often named `PROG.PAS`, so ask for every extension without it:");
  ASSERT_NE(recipe, "");
  const BinaryResult run = project.Run("sh", {"-c", recipe});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(project.dir().Read("repo/PROG.PAS"), kConverted);
  EXPECT_EQ(project.dir().Read("repo/lib/Util.Inc"), kConverted);
  EXPECT_EQ(project.dir().Read("repo/untracked.pas"), kBadlyCased);
  EXPECT_EQ(project.dir().Read("repo/notes.txt"), kBadlyCased);
}

// The README's Vim command for formatting without a language server: it converts the buffer as
// the file's project file says, and keeps the buffer as it was when that project file is broken.
TEST(EditorFilter, TheReadmeVimCommandKeepsTheBufferAfterAnError) {
  const std::string vim = FindProgram("vim");
  if (vim.empty()) GTEST_SKIP() << "vim is not installed";
  const std::string command = ReadmeBlockAfter("In Vim, a command that does so:");
  ASSERT_NE(command, "");
  const std::string path = "PATH=" + std::filesystem::path(kOrveltFmt).parent_path().string() +
                           ":/usr/local/bin:/usr/bin:/bin";
  const struct {
    std::string project;
    std::string expected;
  } cases[] = {
      {"uppercase = true\n", "PROGRAM Hello;\nBEGIN Writeln('BEGIN') END.\n"},
      {"uppercase = maybe\n", "program Hello;\nBEGIN WRITELN('BEGIN') END.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    const TempDir dir;
    ::mkdir((dir / "src").c_str(), 0755);
    dir.Write("src/orvelt.toml", c.project);
    dir.Write("vimrc", command);
    dir.Write("src/edited.pas", "program Hello;\nBEGIN WRITELN('BEGIN') END.\n");
    const BinaryResult edited =
        RunBinary({.args = {"-N", "-u", "vimrc", "-i", "NONE", "-es", "src/edited.pas"},
                   .binary = vim,
                   .dir = dir.path(),
                   .input = "silent! OrveltFmt\nwq\n",
                   .env = {path, "HOME=" + dir.path(), "SHELL=/bin/sh"},
                   .timeLimit = 60});
    EXPECT_EQ(edited.status, 0) << edited.out << edited.err;
    EXPECT_EQ(dir.Read("src/edited.pas"), c.expected);
  }
}

}  // namespace
