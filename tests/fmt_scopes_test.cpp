// orvelt-fmt --declared through the real binary, on small trees written for each test: programs
// that share nothing keep their own letters, units found among the run's files, beside a file
// and in library directories (never written), include files found as a compiler finds them,
// the report of --list-words, and a real library, Free Pascal's run-time library, where Debian's
// fpc-source is installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_binary.h"
#include "temp_dir.h"

namespace {

BinaryResult Fmt(const TempDir& dir, std::vector<std::string> args) {
  return RunBinary({.args = std::move(args), .binary = kOrveltFmt, .dir = dir.path()});
}

// Writes `files` (name, bytes) under `dir`, making their directories.
void WriteTree(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) {
    std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
    dir.Write(name, bytes);
  }
}

struct FileState {
  std::string bytes;
  struct timespec modified;
};

FileState StateOf(const TempDir& dir, const std::string& name) {
  struct stat status {};
  EXPECT_EQ(::stat((dir / name).c_str(), &status), 0) << name;
  return {dir.Read(name), status.st_mtim};
}

void ExpectUntouched(const TempDir& dir, const std::string& name, const FileState& before) {
  const FileState after = StateOf(dir, name);
  EXPECT_EQ(after.bytes, before.bytes) << name;
  EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec) << name;
  EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec) << name;
}

TEST(OrveltFmtScopes, ProgramsThatShareNothingKeepTheirOwnLetters) {
  // An archive of contributed programs: one's local TExt, choix7 and couleur must not recase the
  // others' Text, Choix7 and Couleur.
  const std::vector<std::pair<std::string, std::string>> tree = {
      {"games/quiz.pas",
       "program Quiz;\nvar couleur: Integer; cHoIx7: Char;\n"
       "procedure Show; var TExt: string; begin TExt := 'x'; writeln(TEXT) end;\n"
       "begin COULEUR := 1; choix7 := 'a'; Show end.\n"},
      {"paint/draw.pas",
       "program Draw;\nvar Couleur: Integer; Choix7: Char; F: Text;\n"
       "begin Couleur := 2; Choix7 := 'b'; Assign(F, 'out.txt') end.\n"},
  };
  for (const char* jobs : {"1", "2"}) {
    TempDir dir;
    WriteTree(dir, tree);
    const BinaryResult result = Fmt(dir, {"--declared", "--dialect", "tp7", "-w", "-j", jobs, "."});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.Read("games/quiz.pas"),
              "program Quiz;\nvar couleur: Integer; cHoIx7: Char;\n"
              "procedure Show; var TExt: string; begin TExt := 'x'; Writeln(TExt) end;\n"
              "begin couleur := 1; cHoIx7 := 'a'; Show end.\n");
    EXPECT_EQ(dir.Read("paint/draw.pas"), tree[1].second) << "nothing of quiz.pas here";
  }
}

TEST(OrveltFmtScopes, UnitsAreFoundBesideAFileAndInLibraryDirectories) {
  // main.pas alone is converted: Shapes is found beside it, Vendor in one library directory with
  // its interface's include file in another, as a compiler's unit and include paths are searched.
  TempDir dir;
  WriteTree(dir, {
                     {"app/main.pas",
                      "program Main;\nuses SHAPES, vendor;\n"
                      "begin drawshape(VENDORLIMIT, vendorsecret, defaultsize) end.\n"},
                     {"app/Shapes.pas",
                      "unit Shapes;\ninterface\nprocedure DrawShape(Size: Integer);\n"
                      "implementation\nprocedure DRAWSHAPE(size: integer); begin end;\nend.\n"},
                     {"lib/units/VENDOR.PAS",
                      "unit Vendor;\ninterface\nconst VendorLimit = 9;\n{$I vendor.inc}\n"
                      "implementation\nvar VendorSecret: Byte;\nend.\n"},
                     {"lib/include/Vendor.Inc", "const DefaultSize = 3;\n"},
                 });
  const FileState shapes = StateOf(dir, "app/Shapes.pas");
  const FileState vendor = StateOf(dir, "lib/units/VENDOR.PAS");
  const FileState include = StateOf(dir, "lib/include/Vendor.Inc");
  const BinaryResult checked = Fmt(dir, {"--declared-in", "lib/units", "--declared-in",
                                         "lib/include", "-c", "app/main.pas", "lib"});
  EXPECT_EQ(checked.status, 1) << checked.err;
  EXPECT_EQ(checked.out, "app/main.pas\n") << "a library is never a file of the run";
  const BinaryResult written = Fmt(
      dir, {"--declared-in", "lib/units", "--declared-in", "lib/include", "-w", "app/main.pas"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(dir.Read("app/main.pas"),
            "program Main;\nuses Shapes, Vendor;\n"
            "begin DrawShape(VendorLimit, vendorsecret, DefaultSize) end.\n");
  ExpectUntouched(dir, "app/Shapes.pas", shapes);
  ExpectUntouched(dir, "lib/units/VENDOR.PAS", vendor);
  ExpectUntouched(dir, "lib/include/Vendor.Inc", include);
  // The report names the library's places as a library's.
  const BinaryResult report = Fmt(dir, {"--declared-in", "lib/units", "--declared-in",
                                        "lib/include", "--list-words", "app/Shapes.pas"});
  EXPECT_EQ(report.out,
            "DrawShape\tapp/Shapes.pas:3\tchanges 1 use in 1 file, keeps 1\n"
            "Size\tapp/Shapes.pas:3\tchanges 1 use in 1 file, keeps 1\n");
  dir.Write("app/main.pas", "program Main;\nuses Vendor;\nbegin vendorlimit end.\n");
  const BinaryResult fromLibrary =
      Fmt(dir, {"--declared-in", "lib/units", "--list-words", "app/main.pas"});
  EXPECT_EQ(fromLibrary.out,
            "VendorLimit\tlibrary lib/units/VENDOR.PAS:3\tchanges 1 use in 1 file, keeps 0\n");
}

TEST(OrveltFmtScopes, IncludeFilesAreFoundAsTheCompilerFindsThem) {
  // Relative to the including file, in any letter case, with DOS separators, without an
  // extension; the include file, converted in its turn, sees what its includer sees there.
  TempDir dir;
  WriteTree(dir, {
                     {"src/prog.pas",
                      "program Prog;\nconst {$I INC\\Limits}\nvar Total: Integer;\n"
                      "{$I inc/body.inc}\nbegin report(maxcount) end.\n"},
                     {"src/inc/limits.INC", "MaxCount = 10;\n"},
                     {"src/inc/body.inc",
                      "procedure Report(N: Integer);\n"
                      "begin TOTAL := MAXCOUNT + n end;\n"},
                 });
  const BinaryResult result = Fmt(dir, {"--declared", "-w", "src"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.Read("src/prog.pas"),
            "program Prog;\nconst {$I INC\\Limits}\nvar Total: Integer;\n"
            "{$I inc/body.inc}\nbegin Report(MaxCount) end.\n");
  EXPECT_EQ(dir.Read("src/inc/body.inc"),
            "procedure Report(N: Integer);\nbegin Total := MaxCount + N end;\n");
}

TEST(OrveltFmtScopes, ARunRefusesALibraryDirectoryThatIsNone) {
  TempDir dir;
  dir.Write("a.pas", "program A; begin end.\n");
  dir.Write("orvelt.toml", "declared-in = [\"rtl\"]\n");
  const BinaryResult fromFile = Fmt(dir, {"-c", "a.pas"});
  EXPECT_EQ(fromFile.status, 2);
  EXPECT_EQ(fromFile.err, "orvelt-fmt: rtl: not a directory of library sources\n");
  ASSERT_EQ(::mkdir((dir / "rtl").c_str(), 0755), 0);
  const BinaryResult fromCommandLine = Fmt(dir, {"--declared-in", "a.pas", "-c", "a.pas"});
  EXPECT_EQ(fromCommandLine.status, 2);
  EXPECT_EQ(fromCommandLine.err, "orvelt-fmt: a.pas: not a directory of library sources\n");
  EXPECT_EQ(Fmt(dir, {"-c", "a.pas"}).status, 0) << "once it is there";
}

TEST(OrveltFmtScopes, TheCommandLinesWordsWinOverTheProjectFiles) {
  TempDir dir;
  dir.Write("a.pas", "program A; var MaxCount: Integer; begin maxcount := 1 end.\n");
  dir.Write("style.txt", "MAXCOUNT\n");
  dir.Write("orvelt.toml", "declared = true\nword-files = [\"style.txt\"]\n");
  EXPECT_EQ(Fmt(dir, {"a.pas"}).out,
            "program A; var MAXCOUNT: Integer; begin MAXCOUNT := 1 end.\n");
  dir.Write("mine.txt", "maxCount\n");
  const BinaryResult mine = Fmt(dir, {"--words", "mine.txt", "a.pas"});
  EXPECT_EQ(mine.status, 0) << mine.err;
  EXPECT_EQ(mine.out, "program A; var maxCount: Integer; begin maxCount := 1 end.\n");
  // The project file's own lists must still agree with each other.
  dir.Write("orvelt.toml", "words = [\"MaxCOUNT\"]\nword-files = [\"style.txt\"]\n");
  const BinaryResult disagreeing = Fmt(dir, {"a.pas"});
  EXPECT_EQ(disagreeing.status, 2);
  EXPECT_EQ(disagreeing.err,
            "orvelt-fmt: orvelt.toml:1: \"MaxCOUNT\" is spelled \"MAXCOUNT\" at style.txt:1\n");
  EXPECT_EQ(Fmt(dir, {"--words", "mine.txt", "a.pas"}).status, 0) << "the command line settles it";
}

TEST(OrveltFmtScopes, TheReportShowsADeclarationThatRecasesManyUsesFirst) {
  // A unit declares couleur; the programs that use it write Couleur: every one of their uses
  // changes, and that stands at the top of the report, before anything is written.
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> tree = {
      {"colours.pas", "unit Colours;\ninterface\nvar couleur: Integer;\nimplementation\nend.\n"}};
  for (int program = 0; program < 5; ++program) {
    std::string text = "program P";
    text += std::to_string(program);
    text += ";\nuses Colours;\nbegin\n";
    for (int use = 0; use < 10; ++use)
      text += "  Couleur := Couleur + 1;\n";
    text += "end.\n";
    tree.emplace_back(std::string("p").append(std::to_string(program)).append(".pas"), text);
  }
  WriteTree(dir, tree);
  const BinaryResult report = Fmt(dir, {"--declared", "--list-words", "."});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_TRUE(
      report.out.starts_with("couleur\tcolours.pas:3\tchanges 100 uses in 5 files, keeps 1\n"))
      << report.out;
  EXPECT_EQ(dir.Read("p0.pas"), tree[1].second) << "the report writes nothing";
}

// The directory of Free Pascal's run-time library that Debian's fpc-source installs; empty when
// it is not installed.
std::string FreePascalRuntime() {
  std::error_code error;
  for (const auto& version : std::filesystem::directory_iterator("/usr/share/fpcsrc", error)) {
    const std::filesystem::path rtl = version.path() / "rtl";
    if (std::filesystem::exists(rtl / "unix" / "sysutils.pp")) return rtl.string();
  }
  return {};
}

TEST(OrveltFmtScopes, FreePascalsRuntimeLibrarySpellsItsNames) {
  const std::string rtl = FreePascalRuntime();
  if (rtl.empty()) GTEST_SKIP() << "fpc-source is not installed";
  TempDir dir;
  dir.Write("show.pas",
            "program Show;\nuses SysUtils;\nvar n: Integer;\n"
            "begin writeln(inttostr(n), uppercase('x'), fileexists('a'), n.tostring) end.\n");
  // SysUtils for Linux sits in rtl/unix and includes its interface from rtl/objpas/sysutils.
  const BinaryResult result = Fmt(dir, {"--dialect", "tp7", "--declared-in", rtl + "/unix",
                                        "--declared-in", rtl + "/objpas/sysutils", "show.pas"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "program Show;\nuses sysutils;\nvar n: Integer;\n"
            "begin Writeln(IntToStr(n), UpperCase('x'), FileExists('a'), n.ToString) end.\n");
}

}  // namespace

namespace {

TEST(OrveltFmtScopes, ReportsNameTheDeclarationEachUseStandsFor) {
  // The same name, declared in two places: each use's finding names the declaration that holds it.
  TempDir dir;
  dir.Write("p.pas",
            "program P;\nvar Count: Integer;\nprocedure Show;\nvar count: Byte;\n"
            "begin COUNT := 1 end;\nbegin COUNT := 2 end.\n");
  const BinaryResult report = Fmt(dir, {"--declared", "-c", "--report", "text", "p.pas"});
  EXPECT_EQ(report.status, 1) << report.err;
  EXPECT_EQ(report.out,
            "p.pas:5:7: 'COUNT' -> 'count' (p.pas:4)\n"
            "p.pas:6:7: 'COUNT' -> 'Count' (p.pas:2)\n");
}

TEST(OrveltFmtScopes, StandardInputSeesTheUnitsBesideTheFileItIsNamed) {
  // An editor's buffer of a file not yet written: its units are found beside the path it names.
  TempDir dir;
  WriteTree(dir, {{"app/Shapes.pas",
                   "unit Shapes;\ninterface\nprocedure DrawShape;\nimplementation\nend.\n"}});
  const BinaryResult result = RunBinary({.args = {"--declared", "--stdin-filename", "app/new.pas"},
                                         .binary = kOrveltFmt,
                                         .dir = dir.path(),
                                         .input = "uses SHAPES;\nbegin drawshape end.\n"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "uses Shapes;\nbegin DrawShape end.\n");
}

}  // namespace

namespace {

TEST(OrveltFmtScopes, AnIncludeFileIsReadAsItsIncluderReadsIt) {
  // heads.inc holds only routine headings, included in a unit's interface part (through another
  // include file): read on its own they would look like routines nested ever deeper. Converted
  // in its own right, each heading keeps its parameters' letters (line, not the table's Line),
  // and a second run changes nothing.
  TempDir dir;
  std::string heads;
  for (int i = 0; i < 100; ++i) {
    heads += "procedure Proc";
    heads += std::to_string(i);
    heads += i < 99 ? "(n: Integer); compilerproc;\n" : "(line: Integer); compilerproc;\n";
  }
  dir.Write("heads.inc", heads);
  dir.Write("api.inc", "{$I heads.inc}\n");
  dir.Write("u.pas", "unit U;\ninterface\n{$I api.inc}\nimplementation\nend.\n");
  const BinaryResult written = Fmt(dir, {"--declared", "-w", "."});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(dir.Read("heads.inc"), heads);
  const BinaryResult again = Fmt(dir, {"--declared", "-c", "."});
  EXPECT_EQ(again.status, 0) << again.out;
}

TEST(OrveltFmtScopes, AnIncludeFilesWordsAreTheDeclarationsItsIncluderReadsThere) {
  // colour.inc holds a record's fields without the "type" that its includer writes: read alone
  // it declares nothing, yet its red and green are the fields (not the table's Red and Green),
  // converted in its own right as where they are used.
  TempDir dir;
  dir.Write("colour.inc", "TColour = record red, green: Byte; end;\n");
  dir.Write("u.pas", "unit U;\ninterface\ntype {$I colour.inc}\nimplementation\nend.\n");
  dir.Write("p.pas", "uses u;\nvar c: tcolour;\nbegin c.RED := c.Green end.\n");
  const BinaryResult written = Fmt(dir, {"--declared", "-w", "."});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(dir.Read("colour.inc"), "TColour = record red, green: Byte; end;\n");
  EXPECT_EQ(dir.Read("p.pas"), "uses U;\nvar c: TColour;\nbegin c.red := c.green end.\n");
  EXPECT_EQ(Fmt(dir, {"--declared", "-c", "."}).status, 0);
}

}  // namespace
