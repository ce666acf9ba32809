// The code-base benchmark: times orvelt-fmt --check over a generated tree of 4,000 Pascal files
// in 40 directories, on one worker and on two, against find and cat reading the same files, and
// --write over it; measures its peak memory there, on a tree of a few large files and in every mode
// on one large file that changes only at its end; and the code-only conversion against --classic.
// Runs alternate and each figure is a median; the targets are printed beside the ratios, never
// checked. The trees are built deterministically in a scratch directory on the disk of $TMPDIR
// (or /tmp).
//
//   orvelt_fmt_benchmark ORVELT_FMT_BINARY [RUNS]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench_process.h"
#include "pascal_text.h"

namespace {

constexpr std::size_t kKiB = 1 << 10;
constexpr std::size_t kMiB = 1 << 20;

// The text of the tree's files: shaped like real programs, as orvelt's own figures are.
std::string SourceText(std::size_t size, std::uint64_t seed) {
  return GeneratePascalText(size, seed, PascalMix::RealLike);
}

// Writes `size` bytes of source text to `path`, a MiB at a time.
void WriteSource(const std::string& path, std::size_t size, std::uint64_t seed) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Die("cannot create " + path);
  for (std::size_t done = 0; done < size; done += kMiB) {
    const std::string text = SourceText(std::min(kMiB, size - done), seed + done / kMiB);
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) Die("cannot write " + path);
  }
  if (std::fclose(file) != 0) Die("cannot write " + path);
}

// The size of file `index` of the tree: most files of a few KiB, some of tens of KiB, as in an
// archive of programs and units; about 8 KiB on average.
std::size_t TreeFileSize(unsigned index) {
  const std::uint64_t mixed = (index + 1) * 0x9E3779B97F4A7C15ull;
  const std::size_t base = 512 + (mixed >> 40) % (12 * kKiB);
  return index % 25 == 0 ? base + 48 * kKiB : base;
}

// Builds `directories` directories of `files` files each under `root`, of `size(index)` bytes;
// returns the bytes of all of them.
template <typename Size>
std::size_t BuildTree(const std::string& root, unsigned directories, unsigned files, Size size) {
  std::filesystem::create_directories(root);
  std::size_t total = 0;
  for (unsigned d = 0; d < directories; ++d) {
    const std::string dir = root + "/unit" + std::to_string(d);
    std::filesystem::create_directory(dir);
    for (unsigned f = 0; f < files; ++f) {
      const unsigned index = d * files + f;
      WriteSource(dir + "/prog" + std::to_string(index) + ".pas", size(index), 7000 + index);
      total += size(index);
    }
  }
  return total;
}

// orvelt-fmt --check on `jobs` workers; status 1 (files would change) is the expected outcome.
std::vector<std::string> Check(const std::string& fmt, int jobs, const std::string& tree) {
  return {fmt, "--check", "-j", std::to_string(jobs), tree};
}

Measurement RunCheck(const std::vector<std::string>& args) {
  const Measurement measured = Run(args);
  if (measured.status > 1)
    Die(args[0] + " --check failed with status " + std::to_string(measured.status));
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  const auto [fmt, runs] =
      ReadArguments(argc, argv, "orvelt_fmt_benchmark ORVELT_FMT_BINARY [RUNS]", 7);
  const std::string dir = MakeScratchDirectory("orvelt-fmt-bench-");

  const std::string tree = dir + "/tree";
  const std::size_t treeBytes = BuildTree(tree, 40, 100, TreeFileSize);
  const std::vector<std::string> cat = {
      "/bin/sh", "-c", "find \"$0\" -name '*.pas' -print0 | xargs -0 cat >/dev/null", tree};
  // One run of each first, so that every timed run finds the tree in the page cache.
  RunCheck(Check(fmt, 2, tree));
  Run(cat);
  std::vector<double> one, two, reads, cpuOne, cpuTwo;
  long peakOne = 0, peakTwo = 0;
  for (int run = 0; run < runs; ++run) {
    const Measurement j1 = RunCheck(Check(fmt, 1, tree));
    const Measurement j2 = RunCheck(Check(fmt, 2, tree));
    one.push_back(j1.seconds);
    two.push_back(j2.seconds);
    cpuOne.push_back(j1.cpuSeconds);
    cpuTwo.push_back(j2.cpuSeconds);
    peakOne = std::max(peakOne, j1.peakKiB);
    peakTwo = std::max(peakTwo, j2.peakKiB);
    reads.push_back(Run(cat).seconds);
  }
  const double j1 = Median(one), j2 = Median(two), read = Median(reads);
  std::printf(
      "[1] 4,000 files in 40 directories, %.1f MiB: orvelt-fmt --check -j1 %.3f s, -j2 %.3f s,"
      " find | xargs cat %.3f s (medians of %d, alternating; orvelt-fmt --check -j N TREE;"
      " find TREE -name '*.pas' -print0 | xargs -0 cat >/dev/null)\n",
      static_cast<double>(treeBytes) / kMiB, j1, j2, read, runs);
  std::printf(
      "[1] -j2 against -j1: ratio %.2f (target at most 0.60); processor time -j1 %.3f s,"
      " -j2 %.3f s; load average at the end %s\n",
      j2 / j1, Median(cpuOne), Median(cpuTwo), LoadAverage().c_str());
  std::printf("[1] -j1 against find | xargs cat: ratio %.2f (target at most 2.00)\n", j1 / read);
  std::printf("[2] peak resident memory, 4,000 files: -j1 %ld KiB, -j2 %ld KiB\n", peakOne,
              peakTwo);
  std::fflush(stdout);

  // --write over the same tree rewrites every file that differs, each through a new file that is
  // flushed to the disk, checked against the name and renamed: each run starts from a fresh copy
  // of the tree, made and flushed before the timing.
  const std::string pristine = dir + "/pristine";
  if (Run({"/bin/cp", "-a", tree, pristine}).status != 0) Die("cannot copy " + tree);
  std::vector<double> writes, cpuWrites;
  for (int run = 0; run < runs; ++run) {
    std::filesystem::remove_all(tree);
    if (Run({"/bin/cp", "-a", pristine, tree}).status != 0) Die("cannot copy " + pristine);
    Run({"/bin/sync"});
    const Measurement written = Run({fmt, "--write", "-j", "2", tree});
    if (written.status != 0) Die("--write failed with status " + std::to_string(written.status));
    writes.push_back(written.seconds);
    cpuWrites.push_back(written.cpuSeconds);
  }
  std::printf(
      "[1] the same tree rewritten: orvelt-fmt --write -j2 %.3f s, processor time %.3f s (medians"
      " of %d, each on a fresh copy; orvelt-fmt --write -j 2 TREE); load average at the end %s\n",
      Median(writes), Median(cpuWrites), runs, LoadAverage().c_str());
  std::fflush(stdout);
  std::filesystem::remove_all(pristine);
  std::filesystem::remove_all(tree);

  // A few large files: the memory of a run must not grow with them.
  const std::string large = dir + "/large";
  BuildTree(large, 2, 2, [](unsigned) { return 64 * kMiB; });
  for (const int jobs : {1, 2}) {
    const Measurement measured = RunCheck(Check(fmt, jobs, large));
    std::printf("[2] peak resident memory, 4 files of 64 MiB: -j%d %ld KiB (%.3f s)\n", jobs,
                measured.peakKiB, measured.seconds);
    std::fflush(stdout);
  }

  // One large file that the conversion changes only in its last line: every mode reads all of
  // it, and the memory of --diff should follow the diff, not the file.
  const std::string single = dir + "/one.pas";
  WriteSource(single, 64 * kMiB, 9000);
  if (Run({fmt, "--write", single}).status != 0) Die("cannot convert " + single);
  // The generated text may end inside a comment or a string; one of these closes it first.
  const std::uintmax_t converted = std::filesystem::file_size(single);
  for (const char* last : {"BEGIN\n", "}BEGIN\n", "'BEGIN\n", ""}) {
    if (*last == 0) Die("cannot make a last line that the conversion changes");
    std::filesystem::resize_file(single, converted);
    FILE* file = std::fopen(single.c_str(), "ab");
    if (file == nullptr || std::fputs(last, file) < 0 || std::fclose(file) != 0) {
      Die("cannot write " + single);
    }
    if (Run({fmt, "--check", single}).status == 1) break;
  }
  for (const char* mode : {"--check", "--diff", "--write"}) {
    const Measurement measured = Run({fmt, mode, single});
    if (measured.status > 1) Die(std::string(mode) + " failed on " + single);
    std::printf(
        "[3] one file of 64 MiB changed only in its last line: orvelt-fmt %s FILE, peak resident"
        " memory %ld KiB (%.3f s, status %d)\n",
        mode, measured.peakKiB, measured.seconds, measured.status);
    std::fflush(stdout);
  }
  // The code-only conversion against orvelt's (--classic), alternating, on a tree as generated
  // (most files differ early, and --check stops there) and on trees each conversion has already
  // converted (--check reads every file whole and changes nothing).
  const std::string fresh = dir + "/fresh";
  BuildTree(fresh, 40, 100, TreeFileSize);
  const std::string codeOnlyTree = dir + "/code-only", classicTree = dir + "/classic";
  for (const auto& [copy, flags] :
       {std::pair{codeOnlyTree, std::vector<std::string>{}},
        std::pair{classicTree, std::vector<std::string>{"--classic"}}}) {
    std::filesystem::copy(fresh, copy, std::filesystem::copy_options::recursive);
    std::vector<std::string> write = {fmt, "--write", "-j", "2", copy};
    write.insert(write.end(), flags.begin(), flags.end());
    if (Run(write).status != 0) Die("cannot convert " + copy);
  }
  for (const auto& [name, codeOnlyOn, classicOn] :
       {std::tuple{"as generated", fresh, fresh},
        std::tuple{"converted by each", codeOnlyTree, classicTree}}) {
    std::vector<std::string> classic = Check(fmt, 1, classicOn);
    classic.push_back("--classic");
    const std::vector<std::string> codeOnly = Check(fmt, 1, codeOnlyOn);
    RunCheck(codeOnly);
    RunCheck(classic);
    std::vector<double> codeOnlyTimes, classicTimes, codeOnlyCpu, classicCpu;
    for (int run = 0; run < runs; ++run) {
      const Measurement c = RunCheck(codeOnly), o = RunCheck(classic);
      codeOnlyTimes.push_back(c.seconds);
      codeOnlyCpu.push_back(c.cpuSeconds);
      classicTimes.push_back(o.seconds);
      classicCpu.push_back(o.cpuSeconds);
    }
    std::printf(
        "[4] 4,000 files %s: orvelt-fmt --check -j1 %.3f s, with --classic %.3f s: ratio %.3f"
        " (target at most 1.05); processor time %.3f s and %.3f s (medians of %d, alternating;"
        " load average at the end %s)\n",
        name, Median(codeOnlyTimes), Median(classicTimes),
        Median(codeOnlyTimes) / Median(classicTimes), Median(codeOnlyCpu), Median(classicCpu), runs,
        LoadAverage().c_str());
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
}
