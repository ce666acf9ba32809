// orvelt-fmt without a mode through the real binary: its output against the code-only conversion
// and, with --classic, against the file orvelt converts, from files, standard input and "-"; its
// command line; inputs it cannot read and output it cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "pascal_text.h"
#include "run_binary.h"
#include "same_text.h"
#include "temp_dir.h"

namespace {

// A two-line CRLF source with keywords in capitals, a respelled name, and a brace inside a string
// that must stay text.
const std::string kSource = "PROGRAM Demo;\r\nBEGIN textcolor(Yellow); Writeln('Hi {x}') END.\r\n";
// The code-only conversion of kSource with no options: keywords lower, textcolor respelled
// TextColor, the string untouched.
const std::string kConverted =
    "program Demo;\r\nbegin TextColor(Yellow); Writeln('Hi {x}') end.\r\n";

// `first` is taken by value, so the copy is extended and returned. It puts flags before the file
// names.
std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// What orvelt leaves as the converted file of `input` when run with `flags`.
std::string ConvertedByOrvelt(const std::string& input, const std::vector<std::string>& flags) {
  TempDir dir;
  dir.Write("prog.pas", input);
  // Runs with no `.binary` given, passing the flags and then the base name "prog" without
  // extension. The file the run leaves is read back as the converted text.
  const BinaryResult result = RunBinary({.args = Joined(flags, {"prog"}), .dir = dir.path()});
  EXPECT_EQ(result.status, 0);
  return dir.Read("prog.pas");
}

// The options of the case rules that `flags` name.
CaseOptions OptionsOf(const std::vector<std::string>& flags) {
  CaseOptions options;
  // Each flag is a dash and one letter, so flag[1] is the letter SetCaseOption reads.
  for (const std::string& flag : flags)
    SetCaseOption(flag[1], options);
  return options;
}

TEST(OrveltFmt, ClassicWritesOrveltsConversionAndKeepsWhatFollowsACtrlZ) {
  // Under every option set: with --classic exactly what orvelt writes, and without it the
  // code-only conversion.
  const std::vector<std::vector<std::string>> flagSets = {
      {}, {"-U"}, {"-F"}, {"-R"}, {"-U", "-F"}, {"-U", "-R"}, {"-F", "-R"}, {"-U", "-F", "-R"}};
  // Two inputs: generated plain text, and hostile text with a Ctrl-Z put at byte 80000.
  for (const bool hostile : {false, true}) {
    std::string input = GeneratePascalText(100000, hostile ? 17 : 5, hostile);
    if (hostile) input[80000] = 26;  // the conversion ends before a Ctrl-Z; the rest is kept
    TempDir dir;
    // The source is written once for all eight flag sets. The checks after the loop show that none
    // of the sixteen runs wrote a file.
    dir.Write("src.pas", input);
    for (const auto& flags : flagSets) {
      SCOPED_TRACE(testing::Message() << (hostile ? "hostile" : "plain") << " text with "
                                      << testing::PrintToString(flags));
      const BinaryResult result = RunBinary({.args = Joined(flags, {"--classic", "src.pas"}),
                                             .binary = kOrveltFmt,
                                             .dir = dir.path()});
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, "");
      // For hostile text, the --classic output must be orvelt's converted file plus the input's
      // bytes from the Ctrl-Z on. For plain text nothing is added.
      const std::string rest = hostile ? input.substr(80000) : "";
      EXPECT_TRUE(SameText(result.out, ConvertedByOrvelt(input, flags) + rest));
      // The same flags without --classic must give the code-only conversion ExpectedFmt computes
      // for those options.
      const BinaryResult codeOnly =
          RunBinary({.args = Joined(flags, {"src.pas"}), .binary = kOrveltFmt, .dir = dir.path()});
      EXPECT_EQ(codeOnly.status, 0);
      EXPECT_TRUE(SameText(codeOnly.out, ExpectedFmt(input, OptionsOf(flags))));
    }
    EXPECT_EQ(dir.Listing(), "src.pas");
    EXPECT_EQ(dir.Read("src.pas"), input);
  }
}

// Started with nothing to read but a terminal, it says how it is used instead of waiting.
TEST(OrveltFmt, ShowsItsUsageWhenGivenNoPathAndATerminalForInput) {
  // A terminal for input, with a 20-second limit so that a run waiting for input ends. The usage
  // goes to standard error with status 2, and nothing to standard output.
  const BinaryResult result = RunBinary({.binary = kOrveltFmt, .terminal = true, .timeLimit = 20});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.err.starts_with("Usage: orvelt-fmt [-U] [-F] [-R]")) << result.err;
  EXPECT_TRUE(EndsWith(result.err, "see orvelt-fmt --help.\n")) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST(OrveltFmt, ReadsStandardInputWithoutFilesAndForADash) {
  // 256 << 10 is 262144 bytes.
  const std::string piped = GeneratePascalText(256 << 10, 9);  // more than a pipe holds
  const std::string pipedConverted = ExpectedFmt(piped);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // No path and "-" both read standard input, and so does a "-" after "--". "-" takes its place in
  // order among the files, a repeated file is converted each time, and a run with files only gives
  // just their conversion.
  const Case cases[] = {
      {{}, pipedConverted},
      {{"-"}, pipedConverted},
      {{"-U", "--", "-"}, ExpectedFmt(piped, {.OptUppercase = true})},
      {{"a.pas", "-", "a.pas"}, kConverted + pipedConverted + kConverted},
      {{"a.pas"}, kConverted},  // standard input is left unread
  };
  TempDir dir;
  dir.Write("a.pas", kSource);
  // Every run is offered the same piped input, including the last, which converts a.pas alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const BinaryResult result =
        RunBinary({.args = c.args, .binary = kOrveltFmt, .dir = dir.path(), .input = piped});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(SameText(result.out, c.out));
  }
}

TEST(OrveltFmt, TakesOptionsAndFilesAsLinuxToolsDoAndRefusesUnknownOptions) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::string unknown = "orvelt-fmt: The following argument was not expected: ";
  const std::string seeHelp = " (see orvelt-fmt --help)\n";
  const std::string help =
      "Usage: orvelt-fmt [-U] [-F] [-R] [-c|--check [-z] | -d|--diff | -w|--write]";
  // "-FRU" is a cluster of three letters. "-UQ" fails on Q alone, and lower-case "-u" is refused.
  // A repeated -j keeps the run going. After "--", "-U" is a file name. A missing file still lets
  // a.pas be converted, with status 2.
  const Case cases[] = {
      {{"--help"}, 0, help, ""},
      {{"--version"}, 0, "orvelt-fmt 1.17\n", ""},
      {{"a.pas", "-U"},
       0,
       "PROGRAM Demo;\r\nBEGIN TextColor(Yellow); Writeln('Hi {x}') END.\r\n",
       ""},
      {{"-FRU", "a.pas"},
       0,
       "PROGRAM Demo;\r\nBEGIN Textcolor(Yellow); Writeln('Hi {x}') END.\r\n",
       ""},
      {{"-x", "a.pas"}, 2, "", unknown + "-x" + seeHelp},
      {{"-UQ", "a.pas"}, 2, "", unknown + "-Q" + seeHelp},
      {{"-u", "a.pas"}, 2, "", unknown + "-u" + seeHelp},
      {{"--colour", "a.pas"}, 2, "", unknown + "--colour" + seeHelp},
      {{"--check", "--diff", "a.pas"}, 2, "", "orvelt-fmt: --check excludes --diff" + seeHelp},
      {{"-w", "-c", "a.pas"}, 2, "", "orvelt-fmt: --check excludes --write" + seeHelp},
      {{"-j", "0", "a.pas"}, 2, "", "orvelt-fmt: --jobs: Value 0 not in range 1 to 1024" + seeHelp},
      {{"-0", "a.pas"}, 2, "", "orvelt-fmt: -0 requires --files-from" + seeHelp},
      {{"--config", "x", "--no-config"},
       2,
       "",
       "orvelt-fmt: --config excludes --no-config" + seeHelp},
      {{"-j", "1", "-j2", "-U", "a.pas"},
       0,
       "PROGRAM Demo;\r\nBEGIN TextColor(Yellow); Writeln('Hi {x}') END.\r\n",
       ""},
      {{"--", "-U"}, 2, "", "orvelt-fmt: -U: No such file or directory\n"},
      {{"missing.pas", "a.pas"},
       2,
       kConverted,
       "orvelt-fmt: missing.pas: No such file or directory\n"},
      {{"a.pas", "sub"},
       2,
       "",
       "orvelt-fmt: sub: is a directory; add -c, -d or -w to check, diff or rewrite the files in "
       "it\n"},
  };
  TempDir dir;
  dir.Write("a.pas", kSource);
  ::mkdir((dir / "sub").c_str(), 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const BinaryResult result =
        RunBinary({.args = c.args, .binary = kOrveltFmt, .dir = dir.path()});
    EXPECT_EQ(result.status, c.status);
    // --help is compared only on the start of its text, the usage line in `help`.
    EXPECT_EQ(c.args[0] == "--help" ? result.out.substr(0, help.size()) : result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  // No case may rewrite a.pas, whatever its status.
  EXPECT_EQ(dir.Read("a.pas"), kSource);
}

TEST(OrveltFmt, FailsWithStatus2WhenStandardOutputIsLost) {
  const std::string input = GeneratePascalText(100000, 3);
  struct Case {
    std::vector<std::string> args;
    BinaryRun output;
    std::string reason;
  };
  TempDir dir;
  dir.Write("prog.pas", input);
  dir.Write("out", "");
  // Three ways to lose output: /dev/full fails with no space left, a closed pipe breaks, and a
  // 40000-byte size limit on the out file makes it too large. --check and --diff are covered too.
  const Case cases[] = {
      {{"prog.pas"}, {.outputPath = "/dev/full"}, "No space left on device"},
      {{"prog.pas"}, {.closedPipe = true}, "Broken pipe"},
      {{"prog.pas"}, {.outputPath = dir / "out", .fileSizeLimit = 40000}, "File too large"},
      {{"--check", "prog.pas"}, {.outputPath = "/dev/full"}, "No space left on device"},
      {{"--diff", "prog.pas"}, {.closedPipe = true}, "Broken pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " " + c.reason);
    BinaryRun run = c.output;
    run.args = c.args;
    run.binary = kOrveltFmt;
    run.dir = dir.path();
    const BinaryResult result = RunBinary(run);
    EXPECT_EQ(result.status, 2);
    // Not killed: the run must end with status 2 and its one message, not by the signal that a
    // closed pipe or a size limit sends by default.
    EXPECT_FALSE(result.killed);
    EXPECT_EQ(result.err, "orvelt-fmt: standard output: " + c.reason + "\n");
  }
  // The size-limited run wrote exactly the first 40000 bytes of the conversion before it failed.
  EXPECT_EQ(dir.Read("out"), ExpectedFmt(input).substr(0, 40000));
}

}  // namespace
