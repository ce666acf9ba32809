// orvelt-fmt against a compiler: sample programs of tests/compile_samples (strings and comments
// with quotes, asm, directives, enumerations, include files, units, classes and properties, in
// the modes tp, objfpc and delphi) compile with the Free Pascal compiler, Debian's fpc, to the
// same assembler before and after orvelt-fmt, and after orvelt-fmt --classic. It skips where the
// compiler is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "os/ascii_case.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

// A sample program of tests/compile_samples and how the Free Pascal compiler takes it.
struct Sample {
  std::string dir, main, mode;
  std::vector<std::string> fmtArgs;  ///< The dialect, for orvelt-fmt.
};

void CopySample(const std::string& sample, const std::string& to) {
  std::filesystem::copy(std::string(ORVELT_SOURCE_DIR) + "/tests/compile_samples/" + sample, to,
                        std::filesystem::copy_options::recursive);
}

// The assembler files the compiler left in `dir`, by name.
std::map<std::string, std::string> AssemblerFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".s") {
      files[entry.path().filename().string()] = ReadFile(entry.path().string());
    }
  }
  return files;
}

// The lines where `converted` differs from `original`, but for the letters of the names that
// run-time type information holds: the Free Pascal compiler keeps an enumeration's names as they
// are spelled, so that Writeln of a value prints them, and a conversion that respells them
// changes that data (and the program's output) without changing any code.
std::string CodeDifferences(const std::string& original, const std::string& converted) {
  const std::vector<std::string> before = Lines(original), after = Lines(converted);
  if (before.size() != after.size()) return "the files have different lengths";
  std::string differences, label;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!before[i].starts_with('\t') && before[i].ends_with(':')) label = before[i];
    if (before[i] == after[i]) continue;
    const bool typeName = label.starts_with("RTTI_") && before[i].starts_with("\t.ascii\t") &&
                          EqualIgnoringCase(before[i], after[i]);
    if (!typeName) differences += before[i] + " | " + after[i] + "\n";
  }
  return differences;
}

TEST(CompileEquivalence, SamplesCompileToTheSameAssemblerBeforeAndAfterConversion) {
  const std::string fpc = FindProgram("fpc");
  if (fpc.empty()) GTEST_SKIP() << "the Free Pascal compiler is not installed";
  const Sample samples[] = {
      {"turbo", "turbo.pas", "-Mtp", {}},
      {"objfpc", "modern.pas", "-Mobjfpc", {"--dialect", "fpc"}},
      {"delphi", "escaped.dpr", "-Mdelphi", {"--dialect", "delphi"}},
  };
  for (const Sample& sample : samples) {
    TempDir dir;
    std::map<std::string, std::map<std::string, std::string>> assembler;
    for (const std::string variant : {"original", "code-only", "classic"}) {
      SCOPED_TRACE(sample.dir + " " + variant);
      CopySample(sample.dir, dir / variant);
      if (variant != "original") {
        std::vector<std::string> args = {"--no-config", "-w", "."};
        args.insert(args.end(), sample.fmtArgs.begin(), sample.fmtArgs.end());
        if (variant == "classic") args.push_back("--classic");
        const BinaryResult converted =
            RunBinary({.args = args, .binary = kOrveltFmt, .dir = dir / variant});
        ASSERT_EQ(converted.status, 0) << converted.err;
        EXPECT_NE(ReadFile(dir / variant + "/" + sample.main),
                  ReadFile(dir / "original/" + sample.main))
            << "the conversion changes the sample";
      }
      // -a keeps the assembler files; -Cn leaves out the linking, which adds nothing here.
      const BinaryResult compiled = RunBinary(
          {.args = {sample.mode, "-a", "-Cn", sample.main}, .binary = fpc, .dir = dir / variant});
      ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
      assembler[variant] = AssemblerFiles(dir / variant);
      ASSERT_FALSE(assembler[variant].empty());
    }
    for (const std::string variant : {"code-only", "classic"}) {
      SCOPED_TRACE(sample.dir + " " + variant);
      ASSERT_EQ(assembler[variant].size(), assembler["original"].size());
      for (const auto& [name, text] : assembler["original"]) {
        EXPECT_EQ(CodeDifferences(text, assembler[variant][name]), "") << name;
      }
    }
  }
}

}  // namespace
