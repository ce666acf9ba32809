// The cost of project words in orvelt-fmt: on a tree of 3,000 generated units of real-like shape
// (headings, type, const and var sections, records, enumerations, routines with parameters and
// locals, and bodies of generated statements) in 30 directories, it times `orvelt-fmt --check`
// with and without `--declared`, run alternately, with one job and with two, and prints each
// figure on its own line with the command it timed, the ratio and the peak resident memory.
// The target for --declared is at most 2.5 times the plain check.
//
//   orvelt_words_benchmark ORVELT_FMT_BINARY [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_process.h"
#include "pascal_text.h"

namespace {

constexpr int kDirectories = 30;
constexpr int kFilesPerDirectory = 100;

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
    text += GeneratePascalText(2500, seed * 8 + static_cast<std::uint64_t>(routine));
    text += "\r\nend;\r\n\r\n";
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
  if (measured.status > 1) Die("the run failed: " + args[0]);
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  const auto [fmt, runs] =
      ReadArguments(argc, argv, "orvelt_words_benchmark ORVELT_FMT_BINARY [RUNS]", 5);
  const std::string root = MakeScratchDirectory("orvelt-words-bench-");
  WriteTree(root + "/tree");

  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/tree")) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  std::printf("tree: %d files in %d directories, %.1f MiB of real-like units\n",
              kDirectories * kFilesPerDirectory, kDirectories, double(bytes) / (1 << 20));
  for (const char* jobs : {"1", "2"}) {
    const std::vector<std::string> plain = {fmt, "--check", "-j", jobs, "tree"};
    const std::vector<std::string> declared = {fmt, "--declared", "--check", "-j", jobs, "tree"};
    Measurement bestPlain{.seconds = 1e9}, bestDeclared{.seconds = 1e9};
    for (int run = 0; run < runs; ++run) {
      const Measurement p = RunCheck(plain, root), d = RunCheck(declared, root);
      bestPlain.seconds = std::min(bestPlain.seconds, p.seconds);
      bestPlain.peakKiB = std::max(bestPlain.peakKiB, p.peakKiB);
      bestDeclared.seconds = std::min(bestDeclared.seconds, d.seconds);
      bestDeclared.peakKiB = std::max(bestDeclared.peakKiB, d.peakKiB);
    }
    std::printf("-j%s  %-52s best of %d: %.3f s, peak %ld KiB\n", jobs, Joined(plain).c_str(), runs,
                bestPlain.seconds, bestPlain.peakKiB);
    std::printf("-j%s  %-52s best of %d: %.3f s, peak %ld KiB\n", jobs, Joined(declared).c_str(),
                runs, bestDeclared.seconds, bestDeclared.peakKiB);
    std::printf("-j%s  --declared / plain --check: %.2fx (target at most 2.5x)\n", jobs,
                bestDeclared.seconds / bestPlain.seconds);
  }
  std::filesystem::remove_all(root);
  return 0;
}
