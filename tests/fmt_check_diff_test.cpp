// orvelt-fmt --check and --diff through the real binary: on a small tree with files the
// conversion changes, files it leaves as they are and files that cannot be read or are missing; the
// exact diff of small fixtures; colours and glyphs on a terminal; and diffs of generated text that
// patch turns into orvelt's conversion.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <span>
#include <string>
#include <vector>

#include "pascal_text.h"
#include "run_binary.h"
#include "same_text.h"
#include "temp_dir.h"

namespace {

const std::string kSource = "PROGRAM Demo;\r\nBEGIN textcolor(Yellow); Writeln('Hi {x}') END.\r\n";
const std::string kConverted =
    "program Demo;\r\nbegin TextColor(Yellow); Writeln('Hi {x}') end.\r\n";
const std::string kSourceDiff =
    "@@ -1,2 +1,2 @@\n"
    "-PROGRAM Demo;\r\n"
    "-BEGIN textcolor(Yellow); Writeln('Hi {x}') END.\r\n"
    "+program Demo;\r\n"
    "+begin TextColor(Yellow); Writeln('Hi {x}') end.\r\n";

// Unified-diff headers with the a/ and b/ prefixes that patch -p1 strips, and a tab after each
// name with nothing behind it.
std::string Headers(const std::string& name) {
  return "--- a/" + name + "\t\n+++ b/" + name + "\t\n";
}

// A tree of a changed and an unchanged file, one more in a subdirectory, a file its reader may
// not open and an empty directory named as a source (named, it is walked).
class Tree {
 public:
  Tree() {
    ::chmod(dir_.path().c_str(), 0755);  // for the other user
    dir_.Write("changed.pas", kSource);
    dir_.Write("clean.pas", kConverted);
    ::mkdir((dir_ / "sub").c_str(), 0755);
    dir_.Write("sub/deep.pas", "uses CRT;\n");
    // Root reads any file; the test then runs as an unprivileged user to be refused.
    dir_.Write("secret.pas", kSource, CanRunAsNobody() ? 0600 : 0000);
    ::mkdir((dir_ / "dir.pas").c_str(), 0755);
    // The listing is taken last, so ExpectUnchanged can show that no run added or removed a file.
    listing_ = dir_.Listing();
  }

  BinaryResult Run(std::vector<std::string> args) const {
    // Runs as the unprivileged user when possible, so that secret.pas is refused even to a test
    // run as root.
    return RunBinary({.args = std::move(args),
                      .binary = kOrveltFmt,
                      .dir = dir_.path(),
                      .asNobody = CanRunAsNobody()});
  }

  // Runs a command line of the shell, so that it expands the wildcards.
  BinaryResult Shell(const std::string& line) const {
    // The shell gets the binary path and `line` joined by a space, and expands the wildcards
    // against the tree.
    return RunBinary({.args = {"-c", std::string(kOrveltFmt) + " " + line},
                      .binary = "/bin/sh",
                      .dir = dir_.path(),
                      .asNobody = CanRunAsNobody()});
  }

  // The readable files are compared by content, while secret.pas and dir.pas are checked through
  // the listing only.
  void ExpectUnchanged() const {
    EXPECT_EQ(dir_.Listing(), listing_);
    EXPECT_EQ(dir_.Read("changed.pas"), kSource);
    EXPECT_EQ(dir_.Read("clean.pas"), kConverted);
    EXPECT_EQ(dir_.Read("sub/deep.pas"), "uses CRT;\n");
  }

 private:
  TempDir dir_;
  std::string listing_;
};

// The two errors come in argument order, and the run goes on to the files after each one.
const std::string kUnreadable =
    "orvelt-fmt: secret.pas: Permission denied\norvelt-fmt: missing.pas: No such file or "
    "directory\n";

struct TreeCase {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

// Runs every case against the one shared tree, then checks that none of them changed it.
void ExpectTreeCases(const Tree& tree, std::span<const TreeCase> cases) {
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const BinaryResult result = tree.Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  tree.ExpectUnchanged();
}

TEST(OrveltFmtCheck, NamesTheFilesTheConversionWouldChangeAndGoesOnAfterErrors) {
  const Tree tree;
  // A clean file gives status 0. Changed files are named in argument order with status 1. -U makes
  // clean.pas change. Errors give status 2 while changed.pas is still named.
  const TreeCase cases[] = {
      {{"--check", "clean.pas"}, 0, "", ""},
      {{"--check", "changed.pas", "clean.pas", "sub/deep.pas"},
       1,
       "changed.pas\nsub/deep.pas\n",
       ""},
      {{"--check", "-U", "clean.pas"}, 1, "clean.pas\n", ""},
      {{"--check", "secret.pas", "changed.pas", "missing.pas", "clean.pas"},
       2,
       "changed.pas\n",
       kUnreadable},
      {{"--check", "clean.pas", "dir.pas"}, 0, "", ""},
  };
  ExpectTreeCases(tree, cases);

  // The shell's *.pas does not match missing.pas, so only the permission error remains, with
  // status 2.
  const BinaryResult globbed = tree.Shell("--check *.pas");
  EXPECT_EQ(globbed.status, 2);
  EXPECT_EQ(globbed.out, "changed.pas\n");
  EXPECT_EQ(globbed.err, "orvelt-fmt: secret.pas: Permission denied\n");
}

TEST(OrveltFmtDiff, ShowsWhatWouldChangeWithTheStatusesOfCheck) {
  const Tree tree;
  // Same files and statuses as --check, with the names replaced by headers and hunks. "uses CRT;"
  // is a single line, so its hunk header gives no counts.
  const TreeCase cases[] = {
      {{"--diff", "clean.pas"}, 0, "", ""},
      {{"--diff", "changed.pas", "clean.pas", "sub/deep.pas"},
       1,
       Headers("changed.pas") + kSourceDiff + Headers("sub/deep.pas") +
           "@@ -1 +1 @@\n-uses CRT;\n+uses Crt;\n",
       ""},
      {{"--diff", "secret.pas", "changed.pas", "missing.pas"},
       2,
       Headers("changed.pas") + kSourceDiff,
       kUnreadable},
  };
  ExpectTreeCases(tree, cases);
}

TEST(OrveltFmtDiff, PairsLinesWithThreeLinesOfContext) {
  // Lines that no conversion changes, q1 and on, each after `mark`.
  const auto lines = [](std::string_view mark, int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) {
      text += mark;
      text += 'q';
      text += std::to_string(i);
      text += '\n';
    }
    return text;
  };
  const auto plain = [&](int from, int to) { return lines("", from, to); };
  const auto context = [&](int from, int to) { return lines(" ", from, to); };
  struct Case {
    std::string what;
    std::vector<std::string> flags;
    std::string input;
    std::string hunks;  // after the headers; none when the conversion changes nothing
  };
  const Case cases[] = {
      {"nothing to change", {}, "program Demo;\r\n" + plain(1, 3), ""},
      {"a change in the middle",
       {},
       plain(1, 4) + "BEGIN\n" + plain(6, 10),
       "@@ -2,7 +2,7 @@\n" + context(2, 4) + "-BEGIN\n+begin\n" + context(6, 8)},
      {"changes six lines apart share a hunk, seven apart do not",
       {},
       "BEGIN\n" + plain(2, 7) + "END\n" + plain(9, 15) + "END\n" + plain(17, 20),
       "@@ -1,11 +1,11 @@\n-BEGIN\n+begin\n" + context(2, 7) + "-END\n+end\n" + context(9, 11) +
           "@@ -13,7 +13,7 @@\n" + context(13, 15) + "-END\n+end\n" + context(17, 19)},
      {"neighbouring changed lines",
       {"-U"},
       "q1\nbegin\nend\n",
       "@@ -1,3 +1,3 @@\n q1\n-begin\n-end\n+BEGIN\n+END\n"},
      {"CRLF line ends and no line end at the end",
       {},
       "x := 1;\r\ny := 2",
       "@@ -1,2 +1,2 @@\n-x := 1;\r\n-y := 2\n\\ No newline at end of file\n"
       "+X := 1;\r\n+Y := 2\n\\ No newline at end of file\n"},
      {"the text after a Ctrl-Z stays as it is",
       {},
       "BEGIN\nq2\nq3 \x1a END\nq4\n",
       "@@ -1,4 +1,4 @@\n-BEGIN\n+begin\n q2\n q3 \x1a END\n q4\n"},
      {"a Ctrl-Z at the start leaves everything",
       {},
       "\x1a"
       "BEGIN\n",
       ""},
  };
  TempDir dir;
  // One file, rewritten for each case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("f.pas", c.input);
    std::vector<std::string> args = c.flags;
    args.insert(args.begin(), "--diff");
    args.push_back("f.pas");
    const BinaryResult result = RunBinary({.args = args, .binary = kOrveltFmt, .dir = dir.path()});
    // Status 1 exactly when the case expects hunks.
    EXPECT_EQ(result.status, c.hunks.empty() ? 0 : 1);
    EXPECT_EQ(result.out, c.hunks.empty() ? "" : Headers("f.pas") + c.hunks);
    EXPECT_EQ(result.err, "");
  }
}

TEST(OrveltFmtDiff, ColoursOnATerminalAndShowsControlBytesAsGlyphs) {
  TempDir dir;
  // The ESC byte starts a screen-clearing sequence in the file. The diff shows it as the ← glyph,
  // so the terminal gets no escape sequence from it.
  dir.Write("f.pas", "BEGIN \x1b[2J\r\nq\r\n");
  // In ShowColours' markup the "---" header and removals are colour 4, the "+++" header and
  // additions 2, and hunk headers 3, each reset to 7 before the line end. Context lines get no
  // colour.
  const std::string coloured =
      "<4>--- a/f.pas\t<7>\n<2>+++ b/f.pas\t<7>\n<3>@@ -1,2 +1,2 @@<7>\n"
      "<4>-BEGIN \u2190[2J<7>\n<2>+begin \u2190[2J<7>\n q\n";
  const std::string plain =
      "--- a/f.pas\t\n+++ b/f.pas\t\n@@ -1,2 +1,2 @@\n-BEGIN \u2190[2J\n+begin \u2190[2J\n q\n";
  struct Case {
    std::string env;
    std::string shown;
  };
  // An empty NO_COLOR leaves colour on, while a value or TERM=dumb turns it off. The glyph is
  // shown in every case.
  for (const Case& c :
       {Case{"NO_COLOR=", coloured}, Case{"NO_COLOR=1", plain}, Case{"TERM=dumb", plain}}) {
    SCOPED_TRACE(c.env);
    const BinaryResult result = RunBinary({.args = {"--diff", "f.pas"},
                                           .binary = kOrveltFmt,
                                           .dir = dir.path(),
                                           .terminal = true,
                                           .env = {c.env}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(ShowColours(result.out), c.shown);
  }
}

TEST(OrveltFmtDiff, PatchTurnsTheSourceIntoOrveltsConversion) {
  const std::string patch = FindProgram("patch");
  if (patch.empty()) GTEST_SKIP() << "patch is not installed";
  for (const bool hostile : {false, true}) {
    SCOPED_TRACE(hostile ? "hostile" : "plain");
    // 200000 bytes of generated text, the hostile one with a Ctrl-Z at byte 190000.
    std::string input = GeneratePascalText(200000, hostile ? 23 : 29, hostile);
    if (hostile) input[190000] = 26;
    TempDir dir;
    dir.Write("prog.pas", input);
    const BinaryResult diff =
        RunBinary({.args = {"--diff", "-F", "prog.pas"}, .binary = kOrveltFmt, .dir = dir.path()});
    EXPECT_EQ(diff.status, 1);
    // -p1 strips the a/ and b/ of the headers, so patch rewrites prog.pas in the directory from
    // the diff on its input.
    const BinaryResult patched = RunBinary({.args = {"-p1", "--binary", "--quiet"},
                                            .binary = patch,
                                            .dir = dir.path(),
                                            .input = diff.out});
    EXPECT_EQ(patched.status, 0) << patched.out << patched.err;
    // -F corresponds to OptFirst, so the patched file must equal the code-only conversion with
    // that option.
    EXPECT_TRUE(SameText(dir.Read("prog.pas"), ExpectedFmt(input, {.OptFirst = true})));
  }
}

}  // namespace
