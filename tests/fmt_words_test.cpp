// orvelt-fmt's project words through the real binary, on a small project of a program and two
// units (tests/project_words/source) whose conversion with --declared is kept beside it
// (tests/project_words/declared): declarations across files, word lists over them, the dialect,
// --list-words, the project file's keys, and every refusal of a word list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_binary.h"
#include "temp_dir.h"

namespace {

const std::vector<std::string> kProjectFiles = {"main.pas", "shapes.pas", "util.pas"};

std::string Fixture(const std::string& path) {
  std::ifstream file(std::string(ORVELT_SOURCE_DIR) + "/tests/project_words/" + path,
                     std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A scratch copy of the fixture project.
void WriteProject(const TempDir& dir) {
  for (const std::string& name : kProjectFiles)
    dir.Write(name, Fixture("source/" + name));
}

BinaryResult Fmt(const TempDir& dir, std::vector<std::string> args) {
  return RunBinary({.args = std::move(args), .binary = kOrveltFmt, .dir = dir.path()});
}

// The lines of `text` that contain `part`, for checks on a few lines of a file.
std::string LinesWith(const std::string& text, std::string_view part) {
  std::istringstream lines(text);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(part) != std::string::npos) found += line + "\n";
  }
  return found;
}

TEST(OrveltFmtWords, DeclaredNamesTakeTheirFirstSpellingAcrossTheProject) {
  // The golden files show: the unit names in `uses`; DrawShape declared in the interface and
  // repeated in other letters in the implementation; parameters and locals; record fields
  // through `Current.Kind`; enumeration members; ch shadowing the table's CH; CURRENT left in a
  // string and in both comment forms.
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    TempDir dir;
    WriteProject(dir);
    const BinaryResult written = Fmt(dir, {"--declared", "-w", "-j", jobs, "."});
    EXPECT_EQ(written.status, 0) << written.err;
    for (const std::string& name : kProjectFiles)
      EXPECT_EQ(dir.Read(name), Fixture("declared/" + name)) << name;
    const BinaryResult again = Fmt(dir, {"--declared", "-c", "-j", jobs, "."});
    EXPECT_EQ(again.status, 0) << "stable: " << again.out;
  }
  // Without --declared the project's own names keep their letters, and ch becomes CH.
  TempDir dir;
  WriteProject(dir);
  const BinaryResult plain = Fmt(dir, {"shapes.pas"});
  EXPECT_EQ(LinesWith(plain.out, "'*'"), "  CH := '*';\n");
  EXPECT_EQ(LinesWith(plain.out, "drawshape"),
            "procedure drawshape(var shape: TShape; SCALE: Integer);\n");
}

TEST(OrveltFmtWords, StandardInputDeclaresItsNamesToo) {
  // It is read for its declarations and its units before it is converted, so an editor's buffer
  // gets both: the unit among the files named, or beside it in the current directory.
  TempDir dir;
  WriteProject(dir);
  const std::string buffer = "USES util;\nVAR MyVar: BYTE;\nBEGIN myvar := clamp(1, 2, 3) END.\n";
  const std::string converted =
      "uses Util;\nvar MyVar: Byte;\nbegin MyVar := Clamp(1, 2, 3) end.\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--declared", "-", "util.pas"}, {"--declared", "-"}}) {
    const BinaryResult result =
        RunBinary({.args = args, .binary = kOrveltFmt, .dir = dir.path(), .input = buffer});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(converted)) << result.out;
  }
}

TEST(OrveltFmtWords, FollowTheCaseOptionsAsTableIdentifiersDo) {
  struct Case {
    std::string option, lines;
  };
  const Case cases[] = {
      // -U touches only reserved words.
      {"-U",
       "  Current.Kind := skSquare;\n  Current.Size := Clamp(10, 0, 100);\n  FOR i := 1 TO 3 DO\n"},
      // -F capitalises the first letter and keeps the rest as written, as for table words.
      {"-F",
       "  CURRENT.KIND := SKSQUARE;\n  Current.Size := CLAMP(10, 0, 100);\n  for I := 1 to 3 do\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteProject(dir);
    const BinaryResult result = Fmt(dir, {"--declared", c.option, "-w", "."});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(LinesWith(dir.Read("main.pas"), ":="), c.lines) << c.option;
  }
}

TEST(OrveltFmtWords, AWordListWinsOverDeclarations) {
  TempDir dir;
  WriteProject(dir);
  dir.Write("words.txt", "# house style\nCLAMP\n\nskcircle  # lower case on purpose\n");
  const BinaryResult result = Fmt(dir, {"--declared", "--words", "words.txt", "-w", "."});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LinesWith(dir.Read("main.pas"), "100"), "  Current.Size := CLAMP(10, 0, 100);\n");
  EXPECT_EQ(LinesWith(dir.Read("util.pas"), "function"),
            "function CLAMP(Value, Lowest, Highest: Integer): Integer;\n"
            "function CLAMP(Value, Lowest, Highest: Integer): Integer;\n");
  EXPECT_EQ(LinesWith(dir.Read("shapes.pas"), "TKind ="), "  TKind = (skcircle, skSquare);\n");
  // A list alone, without --declared, knows only its own words.
  TempDir alone;
  WriteProject(alone);
  alone.Write("words.txt", "TShape\n");
  const BinaryResult listOnly = Fmt(alone, {"--words", "words.txt", "main.pas"});
  EXPECT_EQ(LinesWith(listOnly.out, "Current:"), "  Current: TShape;\n");
  EXPECT_EQ(LinesWith(listOnly.out, "100"), "  current.Size := CLAMP(10, 0, 100);\n");
}

TEST(OrveltFmtWords, AWordListFromAFifoWaitsForItsWriter) {
  TempDir dir;
  WriteProject(dir);
  ASSERT_EQ(::mkfifo((dir / "words.fifo").c_str(), 0644), 0);
  // The writer comes only once orvelt-fmt has opened the fifo, and gives up after a few seconds
  // so that a run that never opens it cannot hang the test.
  std::thread writer([&dir] {
    for (int attempt = 0; attempt < 500; ++attempt) {
      const int fd = ::open((dir / "words.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(fd, "TShape\n", 7), 7);
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const BinaryResult result = Fmt(dir, {"--words", "words.fifo", "main.pas"});
  writer.join();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LinesWith(result.out, "Current:"), "  Current: TShape;\n");
}

TEST(OrveltFmtWords, ListWordsExplainsEverySpellingAndConvertsNothing) {
  // Each spelling the run's words take, where it comes from, how many uses it changes in how
  // many files and how many it keeps: the most changes first, then by spelling.
  TempDir dir;
  WriteProject(dir);
  dir.Write("words.txt", "CLAMP\n");
  const BinaryResult result = Fmt(dir, {"--declared", "--words", "words.txt", "--list-words", "."});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Value\tutil.pas:5\tchanges 4 uses in 1 file, keeps 1\n"
            "Current\tmain.pas:6\tchanges 3 uses in 1 file, keeps 1\n"
            "Highest\tutil.pas:5\tchanges 3 uses in 1 file, keeps 1\n"
            "Lowest\tutil.pas:5\tchanges 3 uses in 1 file, keeps 1\n"
            "Shape\tshapes.pas:12\tchanges 3 uses in 1 file, keeps 1\n"
            "ch\tshapes.pas:18\tchanges 2 uses in 1 file, keeps 1\n"
            "DrawShape\tshapes.pas:12\tchanges 2 uses in 2 files, keeps 1\n"
            "Kind\tshapes.pas:8\tchanges 2 uses in 2 files, keeps 1\n"
            "Scale\tshapes.pas:12\tchanges 2 uses in 1 file, keeps 1\n"
            "Size\tshapes.pas:9\tchanges 2 uses in 2 files, keeps 1\n"
            "CLAMP\twords.txt:1\tchanges 1 use in 1 file, keeps 5\n"
            "i\tmain.pas:7\tchanges 1 use in 1 file, keeps 2\n"
            "Shapes\tshapes.pas:1\tchanges 1 use in 1 file, keeps 1\n"
            "skCircle\tshapes.pas:6\tchanges 1 use in 1 file, keeps 1\n"
            "skSquare\tshapes.pas:6\tchanges 1 use in 1 file, keeps 1\n"
            "TShape\tshapes.pas:7\tchanges 1 use in 1 file, keeps 3\n"
            "Util\tutil.pas:1\tchanges 1 use in 1 file, keeps 1\n");
  for (const std::string& name : kProjectFiles)
    EXPECT_EQ(dir.Read(name), Fixture("source/" + name)) << name;
  // The dialect's words, as the files use them: a (* *) comment holds none, and the code-only
  // conversion spells "asm" itself, as the word that opens a body; orvelt's conversion asks the
  // dialect for both.
  dir.Write("strings.pas", "begin ASM end; strpas(p); StrPas(p); STRPAS(p) (* strpas *) end.\n");
  const BinaryResult dialect = Fmt(dir, {"--dialect", "tp7", "--list-words", "strings.pas"});
  EXPECT_EQ(dialect.out, "StrPas\tdialect tp7\tchanges 2 uses in 1 file, keeps 1\n");
  const BinaryResult classic =
      Fmt(dir, {"--dialect", "tp7", "--classic", "--list-words", "strings.pas"});
  EXPECT_EQ(classic.out,
            "StrPas\tdialect tp7\tchanges 3 uses in 1 file, keeps 1\n"
            "asm\tdialect tp7\tchanges 1 use in 1 file, keeps 0\n");
}

TEST(OrveltFmtWords, TheTp7DialectAddsNamesAndReservedWords) {
  TempDir dir;
  dir.Write("a.pas", "var p: PCHAR; t: text;\nBEGIN ASM END; p := strpas(p); INHERITED; END.\n");
  const BinaryResult result = Fmt(dir, {"--dialect", "tp7", "a.pas"});
  EXPECT_EQ(result.out, "var p: PChar; t: Text;\nbegin asm end; p := StrPas(p); inherited; end.\n");
  const BinaryResult upper = Fmt(dir, {"--dialect", "tp7", "-U", "a.pas"});
  EXPECT_EQ(upper.out, "VAR p: PChar; t: Text;\nBEGIN ASM END; p := StrPas(p); INHERITED; END.\n");
  // A declared name shadows the dialect as it shadows the table.
  dir.Write("b.pas", "var text: Byte;\nBEGIN TEXT := 1 END.\n");
  EXPECT_EQ(Fmt(dir, {"--dialect", "tp7", "--declared", "b.pas"}).out,
            "var text: Byte;\nbegin text := 1 end.\n");
  EXPECT_EQ(Fmt(dir, {"--dialect", "tp7", "b.pas"}).out, "var Text: Byte;\nbegin Text := 1 end.\n");
  EXPECT_EQ(Fmt(dir, {"--dialect", "tp6", "a.pas"}).status, 2);
}

TEST(OrveltFmtWords, TheProjectFileSetsThemRelativeToItself) {
  TempDir dir;
  WriteProject(dir);
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "style").c_str(), 0755), 0);
  dir.Write("sub/b.pas", "VAR t: TEXT; n: SKCIRCLE; m: clamp; w: writeln;\n");
  dir.Write("style/words.txt", "WriteLN\n");
  dir.Write("orvelt.toml",
            "declared = true\ndialect = \"tp7\"\nwords = [\n  \"CLAMP\",\n]\n"
            "word-files = [\"style/words.txt\"]\n");
  const BinaryResult result =
      RunBinary({.args = {"-c", "..", "b.pas"}, .binary = kOrveltFmt, .dir = dir / "sub"});
  EXPECT_EQ(result.status, 1) << result.err;
  const BinaryResult printed =
      RunBinary({.args = {"b.pas"}, .binary = kOrveltFmt, .dir = dir / "sub"});
  EXPECT_EQ(printed.out, "var t: Text; n: SKCIRCLE; m: CLAMP; w: WriteLN;\n")
      << "b.pas alone: its own declarations only" << printed.err;
}

TEST(OrveltFmtWords, ABadWordListIsRefusedBeforeAnyFileIsTouched) {
  struct Case {
    std::vector<std::string> args;
    std::string toml, err;
  };
  const Case cases[] = {
      {{"--words", "bad.txt"}, "", "bad.txt:3: \"Two Words\" is not an identifier"},
      {{"--words", "reserved.txt"}, "", "reserved.txt:2: \"Begin\" is a reserved word"},
      {{"--words", "twice.txt"},
       "",
       "twice.txt:4: \"MYWORD\" is spelled \"MyWord\" at twice.txt:1"},
      {{"--words", "good.txt", "--words", "other.txt"},
       "",
       "other.txt:1: \"myword\" is spelled \"MyWord\" at good.txt:1"},
      {{"--words", "missing.txt"}, "", "missing.txt: No such file or directory"},
      {{}, "words = [\"Fine\",\n  \"9lives\"]\n", "orvelt.toml:2: \"9lives\" is not an identifier"},
      {{},
       "dialect = \"tp6\"\n",
       "orvelt.toml:1: key 'dialect': 'tp6' is not a known dialect (tp55, tp7, fpc, delphi)"},
      {{}, "declared = 1\n", "orvelt.toml:1: key 'declared': not a boolean (true or false)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    WriteProject(dir);
    dir.Write("bad.txt", "Good\n\nTwo Words\n");
    dir.Write("reserved.txt", "# reserved words are never project words\nBegin\n");
    dir.Write("twice.txt", "MyWord\nOther\n\nMYWORD\n");
    dir.Write("good.txt", "MyWord\n");
    dir.Write("other.txt", "myword\n");
    if (!c.toml.empty()) dir.Write("orvelt.toml", c.toml);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--declared", "-w", "."});
    const BinaryResult result = Fmt(dir, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "orvelt-fmt: " + c.err + "\n");
    EXPECT_EQ(result.out, "");
    for (const std::string& name : kProjectFiles)
      EXPECT_EQ(dir.Read(name), Fixture("source/" + name)) << name;
  }
}

}  // namespace
