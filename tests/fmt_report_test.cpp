// orvelt-fmt --check --report through the real binary: one finding per changed word, in the
// walk's order, naming where each spelling comes from, with --check's statuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_binary.h"
#include "temp_dir.h"

namespace {

// Runs the real binary in `dir` with no standard input; each caller checks the status, out and err
// itself.
BinaryResult Fmt(const TempDir& dir, std::vector<std::string> args) {
  return RunBinary({.args = std::move(args), .binary = kOrveltFmt, .dir = dir.path()});
}

TEST(OrveltFmtReport, GivesOneFindingPerWordWithItsOriginAndTheStatusOfCheck) {
  const TempDir dir;
  dir.Write("a.pas", "UNIT Shapes;\nINTERFACE\nTYPE TShape = (Circle);\nEND.\n");
  // b.pas uses the unit whose declaration spells tshape.
  dir.Write("b.pas", "uses Shapes;\n{ \xc3\xa9t\xc3\xa9 } tshape writeln\n");
  dir.Write("clean.pas", "begin end.\n");
  dir.Write("words.txt", "\nCircle\n");
  // Under -c, status 1 means at least one word would change; each finding names its source:
  // reserved word, built-in table or the declaring line.
  const BinaryResult text =
      Fmt(dir, {"-c", "--report", "text", "--declared", "--words", "words.txt", "."});
  EXPECT_EQ(text.status, 1) << text.err;
  // Columns here count bytes: in b.pas "{ été } " takes 10 bytes, so tshape starts at 11 and
  // writeln at 11 + 7 = 18.
  EXPECT_EQ(text.out,
            "a.pas:1:1: 'UNIT' -> 'unit' (reserved word)\n"
            "a.pas:2:1: 'INTERFACE' -> 'interface' (reserved word)\n"
            "a.pas:3:1: 'TYPE' -> 'type' (reserved word)\n"
            "a.pas:4:1: 'END' -> 'end' (reserved word)\n"
            "b.pas:2:11: 'tshape' -> 'TShape' (a.pas:3)\n"
            "b.pas:2:18: 'writeln' -> 'Writeln' (built-in table)\n");

  // Without --declared, tshape gets no finding. GitHub counts characters: "{ été } tshape " is 15
  // characters, so col=16 and endColumn=16+7=23.
  const BinaryResult github = Fmt(dir, {"-c", "--report=github", "b.pas"});
  EXPECT_EQ(github.out,
            "::warning file=b.pas,line=2,col=16,endColumn=23,title=orvelt-fmt::"
            "'writeln' -> 'Writeln' (built-in table)\n");

  const BinaryResult json = Fmt(dir, {"-c", "--report", "json", "--declared", "."});
  EXPECT_EQ(json.status, 1);
  const auto findings = nlohmann::json::parse(json.out);
  ASSERT_EQ(findings.size(), 6u) << json.out;
  // The fifth finding in walk order is b.pas's tshape, after a.pas's four.
  EXPECT_EQ(findings[4]["source"], "a.pas:3");
  EXPECT_EQ(findings[4]["column"], 11);  // in bytes; github counts characters

  // A file with nothing to change gives status 0 in every format, with an empty JSON array and no
  // SARIF results.
  for (const char* format : {"text", "json", "github", "sarif"}) {
    const BinaryResult clean = Fmt(dir, {"-c", "--report", format, "clean.pas"});
    EXPECT_EQ(clean.status, 0) << format;
    if (std::string_view(format) == "json") {
      EXPECT_EQ(nlohmann::json::parse(clean.out).size(), 0u);
    }
    if (std::string_view(format) == "sarif") {
      EXPECT_EQ(nlohmann::json::parse(clean.out)["runs"][0]["results"].size(), 0u);
    }
  }
  // A file that cannot be read is an error beside the findings of the others.
  const BinaryResult missing = Fmt(dir, {"-c", "--report", "json", "b.pas", "gone.pas"});
  // An unreadable file makes the status 2, yet b.pas's one finding, writeln, is still reported.
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(nlohmann::json::parse(missing.out).size(), 1u);
  EXPECT_NE(missing.err.find("gone.pas"), std::string::npos);

  // Without -c, with -w, or with an unknown format, --report is refused with status 2 and nothing
  // on standard output.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--report", "text", "b.pas"},
        {"-w", "--report", "text", "b.pas"},
        {"-c", "--report", "xml", "b.pas"}}) {
    const BinaryResult refused = Fmt(dir, args);
    EXPECT_EQ(refused.status, 2) << args[1];
    EXPECT_EQ(refused.out, "");
  }
}

}  // namespace
