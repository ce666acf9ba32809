// What orvelt-fmt shows a person at a terminal, through the real binary under a pseudo-terminal:
// the one-line summary of -w on standard error (and not for a script), --quiet and --verbose, and
// a diff that shows UTF-8 as UTF-8 but nothing a terminal would take as a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_binary.h"
#include "temp_dir.h"

namespace {

const std::string kSummary = "orvelt-fmt: 2 files rewritten, 1 unchanged, 1 left with an error";

void WriteTree(const TempDir& dir) {
  dir.Write("a.pas", "BEGIN END.\n");
  dir.Write("b.pas", "BEGIN END.\n");
  dir.Write("clean.pas", "begin end.\n");
}

TEST(OrveltFmtTerminal, WriteEndsWithASummaryForAPersonOnly) {
  const struct {
    std::vector<std::string> options;
    bool terminal;
    bool summary;
    bool named;
  } cases[] = {
      {{}, true, true, false},
      {{"--quiet"}, true, false, false},
      {{}, false, false, false},  // standard error into a pipe: a script reads it
      {{"--verbose"}, false, true, true},
      {{"--verbose"}, true, true, true},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    WriteTree(dir);
    std::vector<std::string> args = {"-w", "a.pas", "b.pas", "clean.pas", "gone.pas"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const BinaryResult result = RunBinary({.args = args,
                                           .binary = kOrveltFmt,
                                           .dir = dir.path(),
                                           .terminal = c.terminal,
                                           .errorOnTerminal = c.terminal});
    const std::string& shown = c.terminal ? result.out : result.err;
    SCOPED_TRACE(shown);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(shown.find("gone.pas: No such file or directory"), std::string::npos);
    EXPECT_EQ(shown.find(kSummary) != std::string::npos, c.summary);
    EXPECT_EQ(shown.find("a.pas: rewritten") != std::string::npos, c.named);
    EXPECT_EQ(shown.find("clean.pas: unchanged") != std::string::npos, c.named);
    EXPECT_EQ(dir.Read("a.pas"), "begin end.\n");
  }
}

TEST(OrveltFmtTerminal, DiffShowsUtf8AsItIsAndEscapesTheRest) {
  const TempDir dir;
  // A UTF-8 comment, a Latin-1 byte, the C1 control CSI and an escape sequence.
  dir.Write("a.pas",
            "BEGIN { caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80 } { \xe9 \xc2\x9b \x1b[2J } END.\n");
  const BinaryResult result = RunBinary({.args = {"-d", "a.pas"},
                                         .binary = kOrveltFmt,
                                         .dir = dir.path(),
                                         .terminal = true,
                                         .env = {"NO_COLOR=1"}});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("-BEGIN { caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80 } "
                            "{ \u0398 \u252c\u00a2 \u2190[2J } END.\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
}

}  // namespace
