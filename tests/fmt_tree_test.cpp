// orvelt-fmt over real trees in scratch directories, through the real binary: which files the walk
// takes and in what order, the modes and their statuses for every number of jobs, --write's rule
// of rewriting only what changes (keeping permissions and ownership), the project file found from
// a subdirectory and its refusals, --files-from, and a diff that patch applies to names with
// spaces.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/scanner.h"
#include "pascal_text.h"
#include "run_binary.h"
#include "same_text.h"
#include "temp_dir.h"

namespace {

const std::string kSource = "PROGRAM Demo;\nBEGIN textcolor(Yellow) END.\n";
const std::string kConverted = "program Demo;\nbegin TextColor(Yellow) end.\n";

BinaryResult Fmt(const TempDir& dir, std::vector<std::string> args, std::string input = {}) {
  return RunBinary({.args = std::move(args),
                    .binary = kOrveltFmt,
                    .dir = dir.path(),
                    .input = input.empty() ? std::nullopt : std::optional(input)});
}

void MakeDirs(const TempDir& dir, std::initializer_list<const char*> names) {
  for (const char* name : names)
    ASSERT_EQ(::mkdir((dir / name).c_str(), 0755), 0) << name;
}

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

TEST(OrveltFmtWalk, TakesSourcesInSortedOrderAndPassesOverHiddenNamesAndLinks) {
  TempDir dir;
  MakeDirs(dir, {"src", "src/sub", "src/.git", "other"});
  for (const char* name :
       {"src/a.pas", "src/B.PAS", "src/c.Pp", "src/d.inc", "src/e.dpr", "src/f.DPK", "src/g.lpr",
        "src/h.txt", "src/pas", "src/.hidden.pas", "src/.git/x.pas", "src/sub/z.pas",
        "src/with space.pas", "other/o.pas"}) {
    dir.Write(name, kSource);
  }
  ASSERT_EQ(::symlink("a.pas", (dir / "src/link.pas").c_str()), 0);
  ASSERT_EQ(::symlink("../other", (dir / "src/dirlink").c_str()), 0);
  ASSERT_EQ(::symlink("other/o.pas", (dir / "named.pas").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "src/fifo.pas").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((dir / "src/dir.pas").c_str(), 0755), 0);

  const std::string walked =
      "src/B.PAS\nsrc/a.pas\nsrc/c.Pp\nsrc/d.inc\nsrc/e.dpr\nsrc/f.DPK\nsrc/g.lpr\n"
      "src/sub/z.pas\nsrc/with space.pas\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err = "";
  };
  const Case cases[] = {
      {{"src"}, walked},
      {{"src/"}, walked},
      {{"src", "src"}, walked},  // a directory given twice
      {{"src/sub", "src"},       // a file reached twice is taken once
       "src/sub/z.pas\n" + walked.substr(0, walked.find("src/sub")) + "src/with space.pas\n"},
      {{"src/h.txt", "src/.hidden.pas", "src/link.pas"},  // named: taken whatever the name
       "src/h.txt\nsrc/.hidden.pas\nsrc/link.pas\n"},
      {{"named.pas", "src/dirlink"}, "named.pas\n"},  // named links followed, to one file
      {{"src/dir.pas", "."}, "other/o.pas\n" + walked},
      {{"src/fifo.pas", "src/sub", "gone"},
       "src/sub/z.pas\n",
       "orvelt-fmt: src/fifo.pas: not a regular file or directory\n"
       "orvelt-fmt: gone: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    for (const std::string jobs : {"1", "2", "5"}) {
      SCOPED_TRACE(testing::PrintToString(c.args) + " -j" + jobs);
      std::vector<std::string> args = {"--check", "-j", jobs};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const BinaryResult result = Fmt(dir, args);
      EXPECT_EQ(result.err, c.err);
      EXPECT_EQ(result.out, c.out);
      EXPECT_EQ(result.status, c.err.empty() ? 1 : 2);
    }
  }
}

TEST(OrveltFmtModes, ReportChangesWithTheirStatusesAndWriteRewritesOnlyChangedFiles) {
  TempDir dir;
  MakeDirs(dir, {"sub"});
  dir.Write("changed.pas", kSource, 0640);
  dir.Write("clean.pas", kConverted, 0604);
  dir.Write("sub/deep.pas", "uses CRT;\n", 0751);
  ASSERT_EQ(::chown((dir / "changed.pas").c_str(), 65534, 65534), 0);
  const auto checkAndDiff = [&](int status, const std::string& check) {
    for (const std::string jobs : {"1", "3"}) {
      const BinaryResult checked = Fmt(dir, {"-c", "-j", jobs, "."});
      EXPECT_EQ(checked.status, status);
      EXPECT_EQ(checked.out, check);
      const BinaryResult diffed = Fmt(dir, {"--diff", "-j", jobs, "."});
      EXPECT_EQ(diffed.status, status);
      EXPECT_EQ(diffed.out.empty(), check.empty());
      EXPECT_EQ(diffed.out.find("--- a/changed.pas\t\n+++ b/changed.pas\t\n"),
                check.empty() ? std::string::npos : 0);
    }
  };
  checkAndDiff(1, "changed.pas\nsub/deep.pas\n");
  const struct stat cleanBefore = StatusOf(dir / "clean.pas");
  const struct stat changedBefore = StatusOf(dir / "changed.pas");
  const BinaryResult written = Fmt(dir, {"-w", "."});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(written.err, "");
  EXPECT_EQ(dir.Read("changed.pas"), kConverted);
  EXPECT_EQ(dir.Read("sub/deep.pas"), "uses Crt;\n");
  EXPECT_EQ(dir.Listing(), "changed.pas clean.pas sub");  // no temporary file left
  const struct stat cleanAfter = StatusOf(dir / "clean.pas");
  EXPECT_EQ(cleanAfter.st_ino, cleanBefore.st_ino);
  EXPECT_EQ(cleanAfter.st_mtim.tv_sec, cleanBefore.st_mtim.tv_sec);
  EXPECT_EQ(cleanAfter.st_mtim.tv_nsec, cleanBefore.st_mtim.tv_nsec);
  const struct stat changedAfter = StatusOf(dir / "changed.pas");
  EXPECT_NE(changedAfter.st_ino, changedBefore.st_ino);
  EXPECT_EQ(changedAfter.st_mode, changedBefore.st_mode);
  EXPECT_EQ(changedAfter.st_uid, 65534u);
  EXPECT_EQ(changedAfter.st_gid, 65534u);
  EXPECT_EQ(StatusOf(dir / "sub/deep.pas").st_mode & 07777, 0751u);
  checkAndDiff(0, "");
  // Standard input goes to standard output in every mode that writes a conversion.
  for (const std::string mode : {"-w", "--write"}) {
    const BinaryResult piped = Fmt(dir, {mode, "-"}, kSource);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, kConverted);
  }
}

// Each file rewritten by the code-only conversion under every option set, with the text from a
// Ctrl-Z on kept: the per-file pipeline against the character scanner.
TEST(OrveltFmtModes, WriteGivesEachFileItsConversionUnderEveryOptionSet) {
  const std::vector<std::string> flagSets = {"", "U", "F", "R", "UF", "UR", "FR", "UFR"};
  std::vector<std::string> inputs = {GeneratePascalText(60000, 41),
                                     GeneratePascalText(60000, 43, /*hostile=*/true)};
  inputs[1][50000] = 26;
  TempDir dir;
  for (const std::string& letters : flagSets) {
    SCOPED_TRACE(letters);
    CaseOptions options;
    std::vector<std::string> args = {"-w", "-j", "2", "."};
    for (const char letter : letters) {
      args.push_back(std::string("-") + letter);
      SetCaseOption(letter, options);
    }
    dir.Write("a.pas", inputs[0]);
    dir.Write("b.pas", inputs[1]);
    ASSERT_EQ(Fmt(dir, args).status, 0);
    EXPECT_TRUE(SameText(dir.Read("a.pas"), ExpectedFmt(inputs[0], options)));
    EXPECT_TRUE(SameText(dir.Read("b.pas"), ExpectedFmt(inputs[1], options)));
  }
}

// Lines that no conversion changes, numbered from `first`, until the text is `size` bytes long;
// the last line is padded with spaces to end exactly there.
std::string Filler(std::size_t size, int first = 1) {
  std::string text;
  for (int i = first; text.size() + 40 < size; ++i) {
    text += 'q';
    text += std::to_string(i);
    text += " := 1;\n";
  }
  text.append(size - text.size() - 1, ' ');
  text += '\n';
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start) + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Files of several blocks are streamed through the engine piece by piece: a change only at the
// end, at the start or in a word across two blocks must be found, diffed with the right line
// numbers and written whole, and a file whose only "change" follows a Ctrl-Z is left untouched.
TEST(OrveltFmtModes, StreamFilesOfSeveralBlocksWhereverTheirOneChangeIs) {
  const std::string filler = Filler(3 * kBlockSize + 100);
  const std::string beforeBoundary = Filler(kBlockSize - 2);  // BEGIN spans the first boundary
  struct Case {
    std::string what;
    std::string before, line, convertedLine, after;
  };
  const Case cases[] = {
      {"at the end", filler, "BEGIN\n", "begin\n", ""},
      {"at the start", "", "BEGIN\n", "begin\n", filler},
      {"across a block boundary", beforeBoundary, "BEGIN\n", "begin\n", filler},
      {"after a Ctrl-Z only", filler, "\x1a BEGIN\n", "\x1a BEGIN\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("f.pas", c.before + c.line + c.after);
    const bool changes = c.line != c.convertedLine;
    const BinaryResult checked = Fmt(dir, {"--check", "f.pas"});
    EXPECT_EQ(checked.status, changes ? 1 : 0);
    EXPECT_EQ(checked.out, changes ? "f.pas\n" : "");

    // The one changed line with up to three lines of context on each side.
    std::string expectedDiff;
    if (changes) {
      const std::vector<std::string> leading = Lines(c.before), trailing = Lines(c.after);
      const std::size_t lead = std::min<std::size_t>(3, leading.size());
      const std::size_t trail = std::min<std::size_t>(3, trailing.size());
      const std::string range =
          std::to_string(leading.size() - lead + 1) + "," + std::to_string(lead + 1 + trail);
      expectedDiff = "--- a/f.pas\t\n+++ b/f.pas\t\n@@ -" + range + " +" + range + " @@\n";
      for (std::size_t i = leading.size() - lead; i < leading.size(); ++i)
        expectedDiff += " " + leading[i];
      expectedDiff += "-" + c.line + "+" + c.convertedLine;
      for (std::size_t i = 0; i < trail; ++i)
        expectedDiff += " " + trailing[i];
    }
    const BinaryResult diffed = Fmt(dir, {"--diff", "f.pas"});
    EXPECT_EQ(diffed.status, changes ? 1 : 0);
    EXPECT_EQ(diffed.out, expectedDiff);

    const struct stat before = StatusOf(dir / "f.pas");
    const BinaryResult written = Fmt(dir, {"--write", "f.pas"});
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.err, "");
    EXPECT_TRUE(SameText(dir.Read("f.pas"), c.before + c.convertedLine + c.after));
    EXPECT_EQ(StatusOf(dir / "f.pas").st_ino == before.st_ino, !changes);
    EXPECT_EQ(dir.Listing(), "f.pas");
  }
}

// The outcomes of more files than the window of workers holds, some larger than a block and some
// missing, come out the same and in the same order for every number of jobs.
TEST(OrveltFmtModes, CheckAndDiffPrintTheSameForEveryNumberOfJobs) {
  TempDir dir;
  std::string list;
  std::string changed;
  long missing = 0;
  for (int i = 0; i < 60; ++i) {
    const std::string name = std::to_string(100 + i) + ".pas";
    const std::string text = Filler(i % 7 == 0 ? 2 * kBlockSize : 200, i);
    if (i % 3 == 0) {
      dir.Write(name, text + "BEGIN\n");
      changed += name + "\n";
    } else if (i % 11 != 5) {
      dir.Write(name, text);
    } else {
      ++missing;
    }
    list += name + "\n";
  }
  dir.Write("list", list);
  std::vector<BinaryResult> baseline;
  for (const std::string jobs : {"1", "2", "3", "8"}) {
    SCOPED_TRACE("-j" + jobs);
    std::vector<BinaryResult> results;
    for (const std::string mode : {"--check", "--diff"})
      results.push_back(Fmt(dir, {mode, "-j", jobs, "--files-from", "list"}));
    EXPECT_EQ(results[0].out, changed);
    for (const BinaryResult& result : results) {
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), missing);
    }
    if (baseline.empty()) baseline = results;
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].out, baseline[i].out);
      EXPECT_EQ(results[i].err, baseline[i].err);
    }
  }
}

TEST(OrveltFmtModes, DiffAppliesWithPatchToADirectoryAndNamesWithSpaces) {
  const std::string patch = FindProgram("patch");
  if (patch.empty()) GTEST_SKIP() << "patch is not installed";
  TempDir dir;
  MakeDirs(dir, {"my dir"});
  const std::string input = GeneratePascalText(30000, 47);
  dir.Write("my dir/my prog.pas", input);
  dir.Write("top.pas", kSource);
  const BinaryResult diff = Fmt(dir, {"-d", "-U", "."});
  EXPECT_EQ(diff.status, 1);
  const BinaryResult patched = RunBinary(
      {.args = {"-p1", "--quiet"}, .binary = patch, .dir = dir.path(), .input = diff.out});
  EXPECT_EQ(patched.status, 0) << patched.out << patched.err;
  EXPECT_TRUE(SameText(dir.Read("my dir/my prog.pas"), ExpectedFmt(input, {.OptUppercase = true})));
  EXPECT_EQ(dir.Read("top.pas"), ExpectedFmt(kSource, {.OptUppercase = true}));
  EXPECT_EQ(Fmt(dir, {"-c", "-U", "."}).status, 0);
}

TEST(OrveltFmtFilesFrom, TakesListsByLinesOrNulBytesFromAFileOrStandardInput) {
  TempDir dir;
  dir.Write("a b.pas", kSource);
  dir.Write("new\nline.pas", kSource);
  dir.Write("clean.txt", kConverted);
  dir.Write("plain.pas", kSource);
  dir.Write("list", "plain.pas\n\na b.pas\n");
  dir.Write("list0", std::string("new\nline.pas\0clean.txt\0a b.pas\0", 32));
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err = "";
  };
  const Case cases[] = {
      {{"-c", "--files-from", "list"}, "", 1, "plain.pas\na b.pas\n"},
      // A name with a line feed is listed quoted, as git quotes it; raw with -z.
      {{"-c", "--files-from", "list0", "-0"}, "", 1, "\"new\\nline.pas\"\na b.pas\n"},
      {{"-c", "-z", "--files-from", "list0", "-0"},
       "",
       1,
       std::string("new\nline.pas\0a b.pas\0", 21)},
      {{"-c", "-0", "--files-from", "-"}, std::string("clean.txt\0", 10), 0, ""},
      {{"-c", "plain.pas", "--files-from=-"}, "a b.pas", 1, "plain.pas\na b.pas\n"},
      {{"-c", "--files-from", "absent"},
       "",
       2,
       "",
       "orvelt-fmt: absent: No such file or directory\n"},
      {{"--files-from", "list"}, "", 0, kConverted + kConverted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const BinaryResult result = Fmt(dir, c.args, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  // The list of git ls-files -z, rewritten in place.
  const BinaryResult written =
      Fmt(dir, {"-w", "--files-from", "-", "-0"}, std::string("a b.pas\0new\nline.pas\0", 21));
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(dir.Read("a b.pas"), kConverted);
  EXPECT_EQ(dir.Read("new\nline.pas"), kConverted);
  EXPECT_EQ(dir.Read("plain.pas"), kSource);
}

TEST(OrveltFmtProjectFile, IsFoundFromASubdirectoryAndSetsOptionsExtensionsAndExclusions) {
  TempDir dir;
  MakeDirs(dir, {"proj", "proj/src", "proj/src/gen", "proj/src/deep"});
  dir.Write("proj/orvelt.toml",
            "# the project's settings\nuppercase = true\nextensions = [\"pas\", \".INC\"]\n"
            "exclude = [\"gen\", \"src/deep/skip.pas\", \"*.inc\"]\n");
  for (const char* name : {"proj/src/a.pas", "proj/src/b.pp", "proj/src/gen/g.pas",
                           "proj/src/deep/skip.pas", "proj/src/deep/keep.pas", "proj/src/c.inc"}) {
    dir.Write(name, "Begin End.\n");
  }
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"-c", "."}, "a.pas\ndeep/keep.pas\n"},
      {{"-c", "--no-config", "."}, "a.pas\nb.pp\nc.inc\ndeep/keep.pas\ndeep/skip.pas\ngen/g.pas\n"},
      {{"-c", "deep/keep.pas", "b.pp"}, "deep/keep.pas\nb.pp\n"},  // named: any extension
      {{"-c", "gen", "c.inc", "gen/g.pas"}, ""},                   // excluded, also where named
      {{"-c", "--config", "../../other.toml", "."}, "a.pas\nc.inc\ndeep/keep.pas\n"},
  };
  dir.Write("other.toml",
            "extensions = [\".pas\", \".inc\"]\nexclude = [\"proj/src/deep/s*\", \"g*\"]\n");
  const std::string src = dir / "proj/src";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const BinaryResult result = RunBinary({.args = c.args, .binary = kOrveltFmt, .dir = src});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.out);
  }
  // Its booleans and the command line's add up: -F comes on top of uppercase = true.
  const BinaryResult printed =
      RunBinary({.args = {"-F", "a.pas"}, .binary = kOrveltFmt, .dir = src});
  EXPECT_EQ(printed.out, ExpectedFmt("Begin End.\n", {.OptUppercase = true, .OptFirst = true}));
}

TEST(OrveltFmtProjectFile, IsRefusedWholeBeforeAnyFileIsTouched) {
  struct Case {
    std::string toml;
    std::string err;
  };
  const Case cases[] = {
      {"uppercase = true\ncolour = 1\n", "orvelt.toml:2: key 'colour': unknown key"},
      {"\nfirst = \"yes\"\n", "orvelt.toml:2: key 'first': not a boolean (true or false)"},
      {"reserved = true\nextensions = \".pas\"\n",
       "orvelt.toml:2: key 'extensions': not an array of strings"},
      {"exclude = [\n  \"gen\",\n  3,\n]\n",
       "orvelt.toml:3: key 'exclude': not an array of strings"},
      {"extensions = [\"\"]\n", "orvelt.toml:1: key 'extensions': an empty string"},
      {"[uppercase]\n", "orvelt.toml:1: key 'uppercase': not a boolean (true or false)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    TempDir dir;
    dir.Write("orvelt.toml", c.toml);
    dir.Write("a.pas", kSource);
    const BinaryResult result = Fmt(dir, {"-w", "a.pas"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "orvelt-fmt: " + c.err + "\n");
    EXPECT_EQ(dir.Read("a.pas"), kSource);
  }
  // A file that does not parse names its line; one named by --config that is missing, itself.
  TempDir dir;
  dir.Write("orvelt.toml", "uppercase = true\nfirst = tru\n");
  const BinaryResult unparsable = Fmt(dir, {"-c", "."});
  EXPECT_EQ(unparsable.status, 2);
  EXPECT_TRUE(unparsable.err.starts_with("orvelt-fmt: orvelt.toml:2: ")) << unparsable.err;
  EXPECT_EQ(std::count(unparsable.err.begin(), unparsable.err.end(), '\n'), 1);
  const BinaryResult missing = Fmt(dir, {"-c", "--config", "none.toml", "."});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "orvelt-fmt: none.toml: No such file or directory\n");
}

}  // namespace
