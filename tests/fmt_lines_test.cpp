// orvelt-fmt --lines, --changed and --changed-since through the real binary: only the words of
// the chosen lines change, in every mode; --lines takes one input; --changed asks the real git
// of a scratch repository for the lines that changed, staged, unstaged and untracked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_binary.h"
#include "temp_dir.h"

namespace {

const std::string kSource = "PROGRAM A;\nBEGIN\n  WRITELN(1);\n  WRITELN(2);\n  WRITELN(3)\nEND.\n";

BinaryResult Fmt(const TempDir& dir, std::vector<std::string> args,
                 std::optional<std::string> input = std::nullopt) {
  return RunBinary(
      {.args = std::move(args), .binary = kOrveltFmt, .dir = dir.path(), .input = input});
}

TEST(OrveltFmtLines, OnlyTheWordsOfTheChosenLinesChangeInEveryMode) {
  const std::string lines24 =
      "PROGRAM A;\nbegin\n  WRITELN(1);\n  Writeln(2);\n  WRITELN(3)\nEND.\n";
  const TempDir dir;
  dir.Write("a.pas", kSource);
  // Two --lines options add up, and it does not matter that the later range comes first in the
  // file.
  const BinaryResult printed = Fmt(dir, {"--lines", "4:4", "--lines", "2:2", "a.pas"});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, lines24);
  // Standard input takes the same ranges, here in the --lines=a:b spelling.
  const BinaryResult piped = Fmt(dir, {"--lines=2:2", "--lines=4:4"}, kSource);
  EXPECT_EQ(piped.out, lines24);
  const BinaryResult checked = Fmt(dir, {"-c", "--lines", "2:4", "a.pas"});
  EXPECT_EQ(std::pair(checked.status, checked.out), std::pair(1, std::string("a.pas\n")));
  const BinaryResult diffed = Fmt(dir, {"-d", "--lines", "5:5", "a.pas"});
  EXPECT_EQ(diffed.status, 1);
  EXPECT_NE(diffed.out.find("-  WRITELN(3)\n+  Writeln(3)\n"), std::string::npos) << diffed.out;
  EXPECT_EQ(diffed.out.find("+begin"), std::string::npos) << diffed.out;
  // A range past the end of the file, and one of lines without words that change.
  EXPECT_EQ(Fmt(dir, {"-c", "--lines", "7:900", "a.pas"}).status, 0);
  const BinaryResult written = Fmt(dir, {"-w", "--lines", "2:2", "--lines", "3:4", "a.pas"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(dir.Read("a.pas"),
            "PROGRAM A;\nbegin\n  Writeln(1);\n  Writeln(2);\n  WRITELN(3)\nEND.\n");
}

TEST(OrveltFmtLines, TakesOneInputAndRefusesMoreLeavingEverythingAsItWas) {
  const TempDir dir;
  dir.Write("a.pas", kSource);
  dir.Write("b.pas", kSource);
  ::mkdir((dir / "sub").c_str(), 0755);
  dir.Write("sub/c.pas", kSource);
  // Each of these is refused: two files, a directory, a file plus standard input, a range that
  // starts at 0, a single number without a range, and --lines together with --changed.
  const std::vector<std::vector<std::string>> refused = {
      {"-w", "--lines", "1:2", "a.pas", "b.pas"},
      {"-w", "--lines", "1:2", "sub"},
      {"-w", "--lines", "1:2", "a.pas", "-"},
      {"-w", "--lines", "0:2", "a.pas"},
      {"-w", "--lines", "3", "a.pas"},
      {"-w", "--lines", "1:2", "--changed", "a.pas"},
  };
  for (const std::vector<std::string>& args : refused) {
    const BinaryResult result = Fmt(dir, args);
    EXPECT_EQ(result.status, 2) << args.back();
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("--lines"), std::string::npos) << result.err;
    // The first newline is also the last byte, so the message is exactly one line.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
  }
  EXPECT_EQ(dir.Read("a.pas"), kSource);
  EXPECT_EQ(dir.Read("b.pas"), kSource);
  EXPECT_EQ(dir.Read("sub/c.pas"), kSource);
}

// A scratch git repository; git runs with nothing of the machine's configuration.
class Repository {
 public:
  // Nothing of the machine's git configuration is read, because HOME points into the scratch
  // directory and GIT_CONFIG_NOSYSTEM is set; the author and committer variables let a commit
  // succeed with no user configuration.
  Repository() {
    ::mkdir((dir_ / "home").c_str(), 0755);
    ::mkdir((dir_ / "repo").c_str(), 0755);
    env_ = {"HOME=" + dir_ / "home",     "GIT_CONFIG_NOSYSTEM=1",
            "GIT_AUTHOR_NAME=Tester",    "GIT_AUTHOR_EMAIL=tester@orvelt.invalid",
            "GIT_COMMITTER_NAME=Tester", "GIT_COMMITTER_EMAIL=tester@orvelt.invalid"};
    Git({"init", "-q"});
  }

  // Names here and in Write and Read are relative to the repository's work tree, and "../home/..."
  // reaches the sibling directory outside it.
  std::string Path(std::string_view name) const { return dir_ / ("repo/" + std::string(name)); }
  void Write(std::string_view name, std::string_view bytes) const {
    dir_.Write("repo/" + std::string(name), bytes);
  }
  std::string Read(std::string_view name) const { return dir_.Read("repo/" + std::string(name)); }

  // A failing git call fails the test without stopping it, and the call returns its standard
  // output.
  std::string Git(std::vector<std::string> args) const {
    const BinaryResult result = RunBinary(
        {.args = std::move(args), .binary = FindProgram("git"), .dir = dir_ / "repo", .env = env_});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  // `where` is relative to the scratch directory, so "repo/src" runs inside the work tree and
  // "home" runs outside any work tree.
  BinaryResult Fmt(std::vector<std::string> args, std::string_view where = "repo") const {
    return RunBinary({.args = std::move(args),
                      .binary = kOrveltFmt,
                      .dir = dir_ / std::string(where),
                      .env = env_});
  }

 private:
  TempDir dir_;
  std::vector<std::string> env_;
};

TEST(OrveltFmtChanged, ChangesOnlyTheLinesGitSeesChangedStagedUnstagedAndUntracked) {
  if (FindProgram("git").empty()) GTEST_SKIP() << "git is not installed";
  const Repository repo;
  ::mkdir(repo.Path("src").c_str(), 0755);
  for (const char* name : {"src/staged.pas", "src/unstaged.pas", "src/clean.pas", "moved.pas"})
    repo.Write(name, kSource);
  repo.Git({"add", "."});
  repo.Git({"commit", "-q", "-m", "first"});
  // rev-parse prints the 40 hex digits of the commit followed by a newline, which is cut off.
  const std::string first = repo.Git({"rev-parse", "HEAD"}).substr(0, 40);

  repo.Write("src/staged.pas",
             "PROGRAM A;\nBEGIN\n  WRITELN(10);\n  WRITELN(2);\n  WRITELN(3)\nEND.\n");
  repo.Git({"add", "src/staged.pas"});
  repo.Write("src/unstaged.pas",
             "PROGRAM A;\nBEGIN\n  WRITELN(1);\n  WRITELN(2);\n  WRITELN(30);\n  HALT\nEND.\n");
  repo.Git({"mv", "moved.pas", "src/renamed.pas"});
  repo.Write("src/renamed.pas",
             "PROGRAM B;\nBEGIN\n  WRITELN(1);\n  WRITELN(2);\n  WRITELN(3)\nEND.\n");
  repo.Write("src/new.pas", kSource);

  const BinaryResult listed = repo.Fmt({"-c", "--changed", "."});
  EXPECT_EQ(listed.status, 1) << listed.err;
  // src/clean.pas is left out because git reports no line of it changed.
  EXPECT_EQ(listed.out, "src/new.pas\nsrc/renamed.pas\nsrc/staged.pas\nsrc/unstaged.pas\n");
  // Run from a subdirectory: git's paths are the work tree's, the run's are its own.
  const BinaryResult written = repo.Fmt({"-w", "--changed", "."}, "repo/src");
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(repo.Read("src/staged.pas"),
            "PROGRAM A;\nBEGIN\n  Writeln(10);\n  WRITELN(2);\n  WRITELN(3)\nEND.\n");
  EXPECT_EQ(repo.Read("src/unstaged.pas"),
            "PROGRAM A;\nBEGIN\n  WRITELN(1);\n  WRITELN(2);\n  Writeln(30);\n  Halt\nEND.\n");
  EXPECT_EQ(repo.Read("src/renamed.pas"),
            "program B;\nBEGIN\n  WRITELN(1);\n  WRITELN(2);\n  WRITELN(3)\nEND.\n");
  EXPECT_EQ(repo.Read("src/new.pas"),
            "program A;\nbegin\n  Writeln(1);\n  Writeln(2);\n  Writeln(3)\nend.\n");
  EXPECT_EQ(repo.Read("src/clean.pas"), kSource);
  // Once the chosen lines are converted, a check over the same changes finds nothing left to do.
  EXPECT_EQ(repo.Fmt({"-c", "--changed", "."}).status, 0);

  // A change committed since a revision is a change against it.
  repo.Git({"add", "."});
  // With everything committed and src/clean.pas changed in a third commit, the work tree matches
  // HEAD, so --changed sees no lines.
  repo.Git({"commit", "-q", "-m", "second"});
  repo.Write("src/clean.pas",
             "PROGRAM A;\nBEGIN\n  WRITELN(100);\n  WRITELN(2);\n  WRITELN(3)\nEND.\n");
  repo.Git({"commit", "-q", "-am", "third"});
  EXPECT_EQ(repo.Fmt({"-c", "--changed", "."}).out, "");
  for (const std::string& since : {first, std::string("HEAD~1")}) {
    const BinaryResult report = repo.Fmt({"-c", "--report", "text", "--changed-since", since, "."});
    EXPECT_EQ(report.status, 1) << report.err;
    EXPECT_EQ(report.out, "src/clean.pas:3:3: 'WRITELN' -> 'Writeln' (built-in table)\n");
  }
}

TEST(OrveltFmtChanged, TakesEverythingBeforeTheFirstCommitAndRefusesWithoutAnAnswer) {
  if (FindProgram("git").empty()) GTEST_SKIP() << "git is not installed";
  const Repository repo;
  repo.Write("a.pas", kSource);
  repo.Write("b.pas", kSource);
  repo.Git({"add", "a.pas"});
  // With no commit yet there is no HEAD, so both the staged a.pas and the untracked b.pas count as
  // changed in full.
  const BinaryResult fresh = repo.Fmt({"-c", "--changed", "."});
  EXPECT_EQ(std::pair(fresh.status, fresh.out), std::pair(1, std::string("a.pas\nb.pas\n")));

  const BinaryResult unknown = repo.Fmt({"-w", "--changed-since", "no-such-rev", "."});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "orvelt-fmt: no-such-rev: not a revision that git knows\n");
  // A revision spelled as a git option is refused with status 2, and nothing is written.
  const BinaryResult option = repo.Fmt({"-w", "--changed-since=--output=x", "."});
  EXPECT_EQ(option.status, 2);
  EXPECT_EQ(repo.Read("a.pas"), kSource);
  // Git answers for the current directory's work tree: a file beyond it is refused, not passed
  // over as unchanged.
  repo.Write("../home/x.pas", kSource);
  // x.pas lies in the scratch home directory, beside the work tree and not in it.
  const BinaryResult beyond = repo.Fmt({"-w", "--changed", "a.pas", "../home/x.pas"});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_EQ(beyond.err,
            "orvelt-fmt: ../home/x.pas: outside the git work tree of the current directory, "
            "which --changed asks\n");
  EXPECT_EQ(repo.Read("../home/x.pas"), kSource);
  // Run from home, where git finds no work tree, --changed is refused before any file is looked
  // at.
  const BinaryResult outside = repo.Fmt({"-w", "--changed", "repo/a.pas"}, "home");
  EXPECT_EQ(outside.status, 2);
  EXPECT_EQ(outside.err, "orvelt-fmt: --changed: not inside a git work tree\n");
  EXPECT_EQ(repo.Read("a.pas"), kSource);
}

}  // namespace
