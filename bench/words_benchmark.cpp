// The cost of scoped project words in orvelt-fmt: on a tree of 3,000 generated units of real-like
// shape (headings, uses clauses naming a unit of the tree, type, const and var sections,
// records, enumerations, routines with parameters and locals, and bodies of generated
// statements) in 30 directories, converted (a copy with `-w`, a copy with `--declared -w`) so
// that a check reads every byte of every file, it times `orvelt-fmt --check` with and without
// `--declared`, each over its copy, run alternately, with one job and with two, and prints each
// figure (the median of the runs) on its own line with the command it timed, the ratios and the
// peak resident memory. Then the peak memory of `--declared` on one unit of 4 MiB and of 64 MiB
// with the same declarations: it grows with the declarations, not with the file.
//
// The bodies are the generated text of the real-like mix, which picks reserved words at random:
// left as they are, its "end", "begin", "var" or "procedure" would break the block structure that
// every real program has, and the declaration reader would read the rest of the file as stray
// declarations. In the bodies, the words that open or close blocks and sections are therefore
// another reserved word ("and"): the words the scanner sees keep their mix, and the blocks their
// shape. The targets: --declared at most 2.0
// times the plain check with one job, and two jobs at most 0.6 of one with --declared.
//
// Where Debian's fpc-source is installed, the same figures follow on a converted copy of its
// run-time library and packages (skipped with SKIP_FPC_SOURCE set).
//
//   orvelt_words_benchmark ORVELT_FMT_BINARY [RUNS]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench_process.h"
#include "pascal_text.h"

namespace {

constexpr int kDirectories = 30;
constexpr int kFilesPerDirectory = 100;

// The words that open or close blocks and sections, which real statements hold only where their
// structure wants them.
constexpr std::array<std::string_view, 21> kBlockWords = {
    "asm",   "begin",   "case",     "const",          "constructor",    "destructor",
    "end",   "exports", "function", "implementation", "initialization", "interface",
    "label", "library", "object",   "procedure",      "program",        "record",
    "type",  "unit",    "uses"};

// Generated statements with their block and section words replaced by "and" (see the top).
std::string Statements(std::size_t size, std::uint64_t seed) {
  std::string text = GeneratePascalText(size, seed);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto isWord = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    if (!isWord(text[at])) {
      out += text[at++];
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && isWord(text[end]))
      ++end;
    std::string lower = text.substr(at, end - at);
    for (char& c : lower)
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    const bool block = std::ranges::find(kBlockWords, lower) != kBlockWords.end() &&
                       (at == 0 || text[at - 1] != '$');
    out += block ? std::string("and") : text.substr(at, end - at);
    at = end;
  }
  return out;
}

// A unit as people write them, its bodies filled with generated statements.
std::string RealLikeUnit(int directory, int file) {
  const std::string id = std::to_string(directory) + "_" + std::to_string(file);
  const std::uint64_t seed = static_cast<std::uint64_t>(directory * 1000 + file);
  std::string text = "unit Unit" + id + ";\r\n\r\ninterface\r\n\r\nuses Crt, Dos, Unit" +
                     std::to_string(directory) + "_0;\r\n\r\nconst\r\n  MaxItems" + id +
                     " = 100;\r\n  Title" + id + ": string[20] = 'Unit " + id +
                     "';\r\n\r\ntype\r\n  TColour" + id + " = (cRed" + id + ", cGreen" + id +
                     ", cBlue" + id + ");\r\n  TItem" + id +
                     " = record\r\n    Name: string[30];\r\n    Count, Total: Integer;\r\n    "
                     "case Kind: TColour" +
                     id + " of\r\n      cRed" + id + ": (Weight: Real);\r\n      cGreen" + id +
                     ": (Code: Word)\r\n  end;\r\n\r\n";
  for (int routine = 0; routine < 4; ++routine) {
    text += "procedure DoWork" + id + "_" + std::to_string(routine) + "(var Item: TItem" + id +
            "; Limit: Integer);\r\n";
  }
  text += "\r\nimplementation\r\n\r\nvar\r\n  Items" + id + ": array[1..MaxItems" + id +
          "] of TItem" + id + ";\r\n\r\n";
  for (int routine = 0; routine < 4; ++routine) {
    text += "PROCEDURE DOWORK" + id + "_" + std::to_string(routine) + "(VAR ITEM: TITEM" + id +
            "; LIMIT: INTEGER);\r\nvar\r\n  i, j: Integer;\r\n  Buffer: string;\r\nbegin\r\n";
    text += Statements(2500, seed * 8 + static_cast<std::uint64_t>(routine));
    text += "\r\n  with Item do Count := Limit;\r\nend;\r\n\r\n";
  }
  return text + "end.\r\n";
}

void WriteTree(const std::string& root) {
  for (int directory = 0; directory < kDirectories; ++directory) {
    const std::string dir = root + "/dir" + std::to_string(directory);
    std::filesystem::create_directories(dir);
    for (int file = 0; file < kFilesPerDirectory; ++file) {
      const std::string path = dir + "/unit" + std::to_string(file) + ".pas";
      FILE* out = std::fopen(path.c_str(), "wb");
      if (out == nullptr) Die("cannot create " + path);
      const std::string text = RealLikeUnit(directory, file);
      if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) Die("cannot write " + path);
      std::fclose(out);
    }
  }
}

// Runs `args` in `dir`; status 1 (files would change) is an outcome, anything more a failure.
Measurement RunCheck(const std::vector<std::string>& args, const std::string& dir) {
  const Measurement measured = Run(args, dir);
  if (measured.status > 1) Die("the run failed: " + Joined(args));
  return measured;
}

double MebibytesIn(const std::string& root) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return double(bytes) / (1 << 20);
}

// Copies `tree` twice and converts one copy the plain way and the other with --declared, so that
// each check finds nothing to change and reads every byte; then times the two checks, each over
// its copy, alternately.
void MeasureTree(const std::string& fmt, const std::string& root, const std::string& tree,
                 int runs) {
  const std::string plainTree = tree + "-plain", declaredTree = tree + "-declared";
  for (const std::string& copy : {plainTree, declaredTree}) {
    std::filesystem::copy(root + "/" + tree, root + "/" + copy,
                          std::filesystem::copy_options::recursive);
  }
  std::filesystem::remove_all(root + "/" + tree);
  const std::vector<std::string> convertPlain = {fmt, "-w", "-j2", plainTree};
  const std::vector<std::string> convertDeclared = {fmt, "--declared", "-w", "-j2", declaredTree};
  for (const auto& convert : {convertPlain, convertDeclared}) {
    const Measurement converted = Run(convert, root);
    if (converted.status != 0) Die("the tree could not be converted: " + Joined(convert));
    std::printf("converted once: %s  %.3f s\n", Joined(convert).c_str(), converted.seconds);
  }
  double declaredOneJob = 0;
  for (const char* jobs : {"1", "2"}) {
    const std::vector<std::string> plain = {fmt, "--check", "-j", jobs, plainTree};
    const std::vector<std::string> declared = {fmt,  "--declared", "--check",
                                               "-j", jobs,         declaredTree};
    // Alternate runs, and medians: another process on the machine slows both alike.
    std::vector<double> plainSeconds, declaredSeconds;
    long plainPeak = 0, declaredPeak = 0;
    for (int run = 0; run < runs; ++run) {
      const Measurement p = RunCheck(plain, root), d = RunCheck(declared, root);
      if (p.status != 0 || d.status != 0) Die("a converted tree would change");
      plainSeconds.push_back(p.seconds);
      declaredSeconds.push_back(d.seconds);
      plainPeak = std::max(plainPeak, p.peakKiB);
      declaredPeak = std::max(declaredPeak, d.peakKiB);
    }
    const double plainMedian = Median(plainSeconds), declaredMedian = Median(declaredSeconds);
    std::printf("-j%s  %-66s median of %d: %.3f s, peak %ld KiB\n", jobs, Joined(plain).c_str(),
                runs, plainMedian, plainPeak);
    std::printf("-j%s  %-66s median of %d: %.3f s, peak %ld KiB\n", jobs, Joined(declared).c_str(),
                runs, declaredMedian, declaredPeak);
    std::printf("-j%s  --declared / plain --check: %.2fx (target with -j1: at most 2.0x)\n", jobs,
                declaredMedian / plainMedian);
    if (std::string_view(jobs) == "1") {
      declaredOneJob = declaredMedian;
    } else {
      std::printf("--declared -j2 / -j1: %.2f (target: at most 0.6)\n",
                  declaredMedian / declaredOneJob);
    }
  }
}

// The peak memory of `--declared --check` on one converted unit whose declarations stay the same
// while its statements grow: it should not grow with the file.
void MeasureMemory(const std::string& fmt, const std::string& root) {
  for (const int mebibytes : {4, 64}) {
    const std::string dir = root + "/memory" + std::to_string(mebibytes);
    std::filesystem::create_directories(dir);
    {
      // The statements go into the last routine's body, before its "end;". The text is gone
      // before the runs: a child's peak counts what it shared with this process before exec.
      const std::string unit = RealLikeUnit(0, 0);
      const std::size_t last = unit.rfind("end;");
      const std::string body = Statements(1 << 20, 7) + "\r\n";
      FILE* out = std::fopen((dir + "/big.pas").c_str(), "wb");
      bool written = out != nullptr && std::fwrite(unit.data(), 1, last, out) == last;
      for (int i = 0; written && i < mebibytes; ++i)
        written = std::fwrite(body.data(), 1, body.size(), out) == body.size();
      written = written &&
                std::fwrite(unit.data() + last, 1, unit.size() - last, out) == unit.size() - last;
      if (out == nullptr || std::fclose(out) != 0 || !written) Die("cannot write " + dir);
    }
    const std::vector<std::string> convert = {fmt, "--declared", "-w", "big.pas"};
    if (Run(convert, dir).status != 0) Die("the file could not be converted: " + Joined(convert));
    const std::vector<std::string> check = {fmt, "--declared", "--check", "big.pas"};
    const Measurement measured = RunCheck(check, dir);
    std::printf("memory: %-50s one unit of %d MiB: %.3f s, peak %ld KiB\n", Joined(check).c_str(),
                mebibytes, measured.seconds, measured.peakKiB);
    std::filesystem::remove_all(dir);
  }
}

// The directory of Debian's fpc-source (its rtl and packages), empty when it is not installed.
std::string FreePascalSources() {
  std::error_code error;
  for (const auto& version : std::filesystem::directory_iterator("/usr/share/fpcsrc", error)) {
    if (std::filesystem::exists(version.path() / "rtl")) return version.path().string();
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const auto [fmt, runs] =
      ReadArguments(argc, argv, "orvelt_words_benchmark ORVELT_FMT_BINARY [RUNS]", 5);
  const std::string root = MakeScratchDirectory("orvelt-words-bench-");
  WriteTree(root + "/tree");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
  std::printf("tree: %d files in %d directories, %.1f MiB of real-like units (load %s)\n",
              kDirectories * kFilesPerDirectory, kDirectories, MebibytesIn(root + "/tree"),
              LoadAverage().c_str());
  MeasureTree(fmt, root, "tree", runs);
  MeasureMemory(fmt, root);

  const std::string fpc = FreePascalSources();
  if (!fpc.empty() && std::getenv("SKIP_FPC_SOURCE") == nullptr) {
    std::filesystem::create_directories(root + "/fpc");
    for (const char* part : {"rtl", "packages"}) {
      std::filesystem::copy(fpc + "/" + part, root + "/fpc/" + part,
                            std::filesystem::copy_options::recursive);
    }
    std::printf("fpc-source: its rtl and packages, %.1f MiB (load %s)\n",
                MebibytesIn(root + "/fpc"), LoadAverage().c_str());
    MeasureTree(fmt, root, "fpc", std::max(1, runs / 2));
  }
  std::filesystem::remove_all(root);
  return 0;
}
