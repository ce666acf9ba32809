// orvelt-fmt's dialects and what its conversion touches, through the real binary: the dialect's
// name in any letter case on the command line and in the project file, the refusal of an unknown
// one, --classic and `classic = true` against the code-only default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_binary.h"
#include "temp_dir.h"

namespace {

const std::string kSource =
    "VAR s: TEXT; r: REAL; (* TEXT REAL *)\nBEGIN TRY TEXTCOLOR(1) FINALLY END END.\n";

BinaryResult Fmt(const TempDir& dir, std::vector<std::string> args) {
  return RunBinary({.args = std::move(args), .binary = kOrveltFmt, .dir = dir.path()});
}

TEST(OrveltFmtDialects, AreNamedInAnyLetterCaseOnTheCommandLineAndInTheProjectFile) {
  struct Case {
    std::string name, out;
  };
  const Case cases[] = {
      {"tp55", "var s: TEXT; r: real; (* TEXT REAL *)\nbegin TRY TextColor(1) FINALLY end end.\n"},
      {"TP7", "var s: Text; r: real; (* TEXT REAL *)\nbegin TRY TextColor(1) FINALLY end end.\n"},
      {"Fpc", "var s: Text; r: Real; (* TEXT REAL *)\nbegin try TEXTCOLOR(1) finally end end.\n"},
      {"DELPHI",
       "var s: Text; r: Real; (* TEXT REAL *)\nbegin try TEXTCOLOR(1) finally end end.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("a.pas", kSource);
    const BinaryResult given = Fmt(dir, {"--dialect", c.name, "a.pas"});
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.out, c.out);
    dir.Write("orvelt.toml", "dialect = \"" + c.name + "\"\n");
    EXPECT_EQ(Fmt(dir, {"a.pas"}).out, c.out);
    // The command line wins over the project file, and the last of several over the others.
    EXPECT_EQ(Fmt(dir, {"--dialect", "tp7", "--dialect", c.name, "a.pas"}).out, c.out);
  }
}

TEST(OrveltFmtDialects, AnUnknownNameIsRefusedWithTheKnownOnes) {
  const std::string known = "is not a known dialect (tp55, tp7, fpc, delphi)";
  struct Case {
    std::vector<std::string> args;
    std::string toml, err;
  };
  const Case cases[] = {
      {{"--dialect", "tp6"}, "", "--dialect: 'tp6' " + known + " (see orvelt-fmt --help)"},
      {{"--dialect", "objfpc"}, "", "--dialect: 'objfpc' " + known + " (see orvelt-fmt --help)"},
      {{}, "dialect = \"turbo\"\n", "orvelt.toml:1: key 'dialect': 'turbo' " + known},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    dir.Write("a.pas", kSource);
    if (!c.toml.empty()) dir.Write("orvelt.toml", c.toml);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-w", "a.pas"});
    const BinaryResult result = Fmt(dir, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "orvelt-fmt: " + c.err + "\n");
    EXPECT_EQ(dir.Read("a.pas"), kSource);
  }
}

TEST(OrveltFmtDialects, ClassicConvertsCommentsAndAsmAsOrveltDoes) {
  const std::string source =
      "BEGIN (* WRITELN here *) WRITELN; { WRITELN }\n"
      "ASM MOV AX, CX; INC AX END; X := $DEC END.\n";
  const std::string codeOnly =
      "begin (* WRITELN here *) Writeln; { WRITELN }\n"
      "asm MOV AX, CX; INC AX end; X := $DEC end.\n";
  const std::string classic =
      "begin (* Writeln here *) Writeln; { WRITELN }\n"
      "ASM MOV AX, CX; Inc AX end; X := $Dec end.\n";
  TempDir dir;
  dir.Write("a.pas", source);
  EXPECT_EQ(Fmt(dir, {"a.pas"}).out, codeOnly);
  EXPECT_EQ(Fmt(dir, {"--classic", "a.pas"}).out, classic);
  dir.Write("orvelt.toml", "classic = true\n");
  EXPECT_EQ(Fmt(dir, {"a.pas"}).out, classic);
  // With a dialect that does without the built-in table, orvelt's way knows its words alone.
  dir.Write("orvelt.toml", "classic = true\ndialect = \"fpc\"\n");
  EXPECT_EQ(Fmt(dir, {"a.pas"}).out,
            "begin (* Writeln here *) Writeln; { WRITELN }\n"
            "asm MOV AX, CX; Inc AX end; X := $Dec end.\n");
}

TEST(OrveltFmtDialects, DeclaredNamesNeverRespellTheDialectsReservedWords) {
  // The declaration reader takes `Property Bar` in a class for a field named Property.
  TempDir dir;
  dir.Write("u.pas",
            "unit U;\n{$mode objfpc}\ninterface\ntype\n  TFoo = Class(TObject)\n  private\n"
            "    FBar: Integer;\n  public\n    Property Bar: Integer Read FBar;\n  end;\n"
            "implementation\nend.\n");
  const BinaryResult result = Fmt(dir, {"--dialect", "fpc", "--declared", "u.pas"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "unit U;\n{$mode objfpc}\ninterface\ntype\n  TFoo = class(TObject)\n  private\n"
            "    FBar: Integer;\n  public\n    property Bar: Integer Read FBar;\n  end;\n"
            "implementation\nend.\n");
}

TEST(OrveltFmtDialects, ReportAsmAsTheReservedWordItIsSpelledAs) {
  // The code-only conversion spells asm as a reserved word in every dialect, tp55's table aside.
  TempDir dir;
  dir.Write("a.pas", "BEGIN ASM MOV AX, 1 END END.\n");
  const BinaryResult report = Fmt(dir, {"--check", "--report", "text", "a.pas"});
  EXPECT_EQ(report.status, 1) << report.err;
  EXPECT_EQ(report.out,
            "a.pas:1:1: 'BEGIN' -> 'begin' (reserved word)\n"
            "a.pas:1:7: 'ASM' -> 'asm' (reserved word)\n"
            "a.pas:1:21: 'END' -> 'end' (reserved word)\n"
            "a.pas:1:25: 'END' -> 'end' (reserved word)\n");
}

}  // namespace
