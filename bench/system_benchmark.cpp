// The whole-program benchmark: times the real orvelt binary against dd and cat doing the same
// reads and writes with no work between them, measures its peak memory, and times runs over
// many files. It builds its inputs itself, deterministically, in a scratch directory on the disk
// of $TMPDIR (or /tmp), and prints one line per figure with the commands it timed (wall time and
// processor time, user and system, beside it, with the load of the machine). The inputs
// are the real-like mix of generated text; the comparison with dd is also made on the
// comment-heavy mix. The statistics of each mix are printed before its figures.
//
//   orvelt_system_benchmark ORVELT_BINARY [RUNS]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_process.h"
#include "pascal_text.h"
#include "text_statistics.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

// Writes `size` bytes of generated Pascal text of `mix` to `path`, a MiB at a time; returns its
// statistics.
TextStatistics WriteSource(const std::string& path, std::size_t size, std::uint64_t seed,
                           PascalMix mix = PascalMix::RealLike) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Die("cannot create " + path);
  TextStatistics statistics;
  for (std::size_t done = 0; done < size; done += kMiB) {
    const std::string text =
        GeneratePascalText(std::min(kMiB, size - done), seed + done / kMiB, mix);
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) Die("cannot write " + path);
    statistics += MeasureText(text);
  }
  std::fclose(file);
  return statistics;
}

void Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) Die("cannot rename " + from);
}

// The medians of alternating runs: wall time and processor time (user and system) of each side.
struct Medians {
  double orvelt = 0, other = 0;
  double orveltCpu = 0, otherCpu = 0;
};

// Times `orvelt` on dir/name.pas against `other` (which reads name.pas), alternately; orvelt's
// backup is renamed back each time, so every run reads the same original text.
Medians Alternate(const std::vector<std::string>& orvelt, const std::vector<std::string>& other,
                  const std::string& dir, const std::string& name, Output output, int runs) {
  std::vector<double> orveltTimes, otherTimes, orveltCpu, otherCpu;
  for (int run = 0; run < runs; ++run) {
    const Measurement converted = Run(orvelt, dir, output);
    if (converted.status != 0) Die("orvelt failed with status " + std::to_string(converted.status));
    orveltTimes.push_back(converted.seconds);
    orveltCpu.push_back(converted.cpuSeconds);
    Rename(dir + "/" + name + ".old", dir + "/" + name + ".pas");
    const Measurement copied = Run(other, dir, output);
    otherTimes.push_back(copied.seconds);
    otherCpu.push_back(copied.cpuSeconds);
    std::filesystem::remove(dir + "/copy.out");
  }
  return {Median(orveltTimes), Median(otherTimes), Median(orveltCpu), Median(otherCpu)};
}

// One line: the wall times and their ratio, then the processor times and theirs, which a busy
// machine disturbs less, and the load when the runs ended.
void PrintRatio(const char* figure, const char* what, const Medians& medians, const char* otherName,
                const std::string& commands, int runs) {
  std::printf(
      "%s %s: orvelt %.3f s, %s %.3f s, ratio %.2f; processor time orvelt %.3f s, %s %.3f s, "
      "ratio %.2f (medians of %d; load %s; %s)\n",
      figure, what, medians.orvelt, otherName, medians.other, medians.orvelt / medians.other,
      medians.orveltCpu, otherName, medians.otherCpu, medians.orveltCpu / medians.otherCpu, runs,
      LoadAverage().c_str(), commands.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const auto [orvelt, runs] =
      ReadArguments(argc, argv, "orvelt_system_benchmark ORVELT_BINARY [RUNS]", 5);
  const std::string dir = MakeScratchDirectory("orvelt-bench-");
  const std::string dd = "/bin/dd", cat = "/bin/cat";

  const std::vector<std::string> copy = {dd, "if=big.pas", "of=copy.out", "bs=16384",
                                         "status=none"};
  for (const auto& [name, mix] : {std::pair{"real-like", PascalMix::RealLike},
                                  std::pair{"comment-heavy", PascalMix::CommentHeavy}}) {
    const TextStatistics statistics = WriteSource(dir + "/big.pas", 128 * kMiB, 1, mix);
    std::printf("[0] %s text, %s\n", name, DescribeStatistics(statistics).c_str());
    const std::string what = std::string("128 MiB ") + name;
    PrintRatio("[1]", (what + ", orvelt -Q against dd").c_str(),
               Alternate({orvelt, "-Q", "big"}, copy, dir, "big", Output::DevNull, runs), "dd",
               "orvelt -Q big; dd if=big.pas of=copy.out bs=16384", runs);
    PrintRatio("[2]", (what + ", orvelt with standard output not a terminal, against dd").c_str(),
               Alternate({orvelt, "big"}, copy, dir, "big", Output::DevNull, runs), "dd",
               "orvelt big >/dev/null; dd if=big.pas of=copy.out bs=16384", runs);
    std::filesystem::remove(dir + "/big.pas");
  }

  WriteSource(dir + "/echo.pas", 16 * kMiB, 2);
  PrintRatio("[3]", "16 MiB echoed to a pseudo-terminal, against cat",
             Alternate({orvelt, "echo"}, {cat, "echo.pas"}, dir, "echo", Output::Terminal, runs),
             "cat", "orvelt echo >pty; cat echo.pas >pty", runs);
  std::filesystem::remove(dir + "/echo.pas");

  std::vector<long> peaks;
  for (const std::size_t size : {kMiB, 128 * kMiB, 1024 * kMiB}) {
    WriteSource(dir + "/mem.pas", size, 3);
    const Measurement measured = Run({orvelt, "-Q", "mem"}, dir, Output::DevNull);
    peaks.push_back(measured.peakKiB);
    std::printf("[4] peak resident memory, %zu MiB: %ld KiB (orvelt -Q mem)\n", size / kMiB,
                measured.peakKiB);
    std::fflush(stdout);
    std::filesystem::remove(dir + "/mem.pas");
    std::filesystem::remove(dir + "/mem.old");
  }
  std::printf("[4] peak for 1 GiB minus peak for 1 MiB: %ld KiB\n", peaks.back() - peaks.front());

  std::vector<double> manyTimes;
  for (const int files : {1000, 10000}) {
    std::vector<double> times;
    for (int run = 0; run < std::min(runs, 3); ++run) {
      const std::string many = dir + "/many";
      std::filesystem::remove_all(many);
      std::filesystem::create_directory(many);
      for (int i = 0; i < files; ++i) {
        WriteSource(many + "/f" + std::to_string(i) + ".pas", 2048, 1000 + i);
      }
      ::sync();
      times.push_back(Run({orvelt, "-Q", "*.pas"}, many, Output::DevNull).seconds);
    }
    manyTimes.push_back(Median(times));
    std::printf("[5] %d files of 2 KiB: %.3f s (orvelt -Q '*.pas', median of %zu)\n", files,
                manyTimes.back(), times.size());
    std::fflush(stdout);
  }
  std::printf("[5] 10,000 files against 1,000: ratio %.2f\n", manyTimes[1] / manyTimes[0]);
  std::filesystem::remove_all(dir);
}
