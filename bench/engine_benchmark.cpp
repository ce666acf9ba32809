// The engine alone: bytes per second of the scanner over an in-memory buffer of each generated
// mix (real-like, comment-heavy, and the tests' varied text), with and without the echo (painted
// into the console's buffer and written to /dev/null), of orvelt-fmt's code-only scanner (in the
// default dialect and in Free Pascal's), and of the character-at-a-time scanner for comparison, of
// the scanner with the mix's declared names as project words, and of the declaration reader. The
// statistics of each mix are printed in the context above the figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>

#include "console/console.h"
#include "convert/code_scanner.h"
#include "convert/declarations.h"
#include "convert/project_lookup.h"
#include "convert/project_words.h"
#include "convert/reference_scanner.h"
#include "convert/scanner.h"
#include "memory_conversion.h"
#include "os/standard_streams.h"
#include "pascal_text.h"
#include "text_statistics.h"

namespace {

struct NamedMix {
  const char* name;
  PascalMix mix;
};
constexpr std::array<NamedMix, 3> kMixes = {{{"real-like", PascalMix::RealLike},
                                             {"comment-heavy", PascalMix::CommentHeavy},
                                             {"varied", PascalMix::Varied}}};

const std::string& Source(std::size_t mix) {
  static const std::array<std::string, kMixes.size()> texts = [] {
    std::array<std::string, kMixes.size()> generated;
    for (std::size_t i = 0; i < kMixes.size(); ++i)
      generated[i] = GeneratePascalText(16 << 20, 1, kMixes[i].mix);
    return generated;
  }();
  return texts[mix];
}

// Only counts what is written, so that the time is the scanner's own.
// With `echo`, each piece is shown as orvelt shows it.
void ConvertSource(std::size_t mix, bool echo) {
  std::size_t written = 0;
  ShownPiece show;
  if (echo) {
    show = [](std::string_view converted, std::span<const std::uint32_t> recognised) {
      ConsoleEchoHighlighted(converted, recognised);
      ConsoleFlush();
    };
  }
  ConvertInMemory(
      Source(mix), {}, [&written](std::string_view bytes) { written += bytes.size(); }, kBlockSize,
      BestVectorLevel(), nullptr, show);
  benchmark::DoNotOptimize(written);
}

void ShowConsoleOnDevNull() {
  SetStandardOutputFd(::open("/dev/null", O_WRONLY));
  InitConsole({.shown = true, .colours = true, .width = 80});
}

void Name(benchmark::State& state) {
  state.SetLabel(kMixes[static_cast<std::size_t>(state.range(0))].name);
}

void BM_ScannerWithoutEcho(benchmark::State& state) {
  const auto mix = static_cast<std::size_t>(state.range(0));
  for (auto _ : state)
    ConvertSource(mix, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Source(mix).size()));
  Name(state);
}
BENCHMARK(BM_ScannerWithoutEcho)->DenseRange(0, kMixes.size() - 1)->Unit(benchmark::kMillisecond);

void BM_ScannerWithEcho(benchmark::State& state) {
  const auto mix = static_cast<std::size_t>(state.range(0));
  ShowConsoleOnDevNull();
  for (auto _ : state)
    ConvertSource(mix, true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Source(mix).size()));
  Name(state);
}
BENCHMARK(BM_ScannerWithEcho)->DenseRange(0, kMixes.size() - 1)->Unit(benchmark::kMillisecond);

// orvelt-fmt's code-only conversion of the same text, in the default dialect and in Free
// Pascal's (which knows its words from a lookup of its own).
void BM_CodeOnlyScanner(benchmark::State& state) {
  const auto mix = static_cast<std::size_t>(state.range(0));
  const Dialect dialect = state.range(1) == 0 ? Dialect::Tp55 : Dialect::Fpc;
  ProjectWords dialectWords;
  dialectWords.AddDialect(dialect);
  const ProjectLookup lookup(dialectWords.Words());
  CodeConversion conversion;
  conversion.SetWords(dialect, dialect == Dialect::Fpc ? &lookup : nullptr,
                      UsesBuiltInTable(dialect));
  const std::string& source = Source(mix);
  for (auto _ : state) {
    std::size_t written = 0, next = 0;
    conversion.Convert({.read =
                            [&](char* buffer, std::size_t capacity) {
                              const std::size_t got = std::min(capacity, source.size() - next);
                              source.copy(buffer, got, next);
                              next += got;
                              return got;
                            },
                        .write = [&written](std::string_view,
                                            std::string_view bytes) { written += bytes.size(); }},
                       {});
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  state.SetLabel(std::string(kMixes[mix].name) + ", " + std::string(NameOf(dialect)));
}
BENCHMARK(BM_CodeOnlyScanner)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_CharacterScanner(benchmark::State& state) {
  const auto mix = static_cast<std::size_t>(state.range(0));
  const std::string input = Source(mix).substr(0, 1 << 20);
  for (auto _ : state)
    benchmark::DoNotOptimize(ConvertByCharacters(input, {}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  Name(state);
}
BENCHMARK(BM_CharacterScanner)->Arg(0)->Unit(benchmark::kMillisecond);

// Project words: the names the text declares (and the tp7 dialect) asked before the tables.
void BM_ScannerWithProjectWords(benchmark::State& state) {
  const auto mix = static_cast<std::size_t>(state.range(0));
  ProjectWords gathered;
  gathered.AddDialect(Dialect::Tp7);
  ReadDeclarations(Source(mix), [&gathered](std::string_view name, std::size_t line) {
    gathered.AddDeclaration(name, "source", line);
  });
  const ProjectLookup lookup(gathered.Words());
  for (auto _ : state) {
    std::size_t written = 0;
    ConvertInMemory(
        Source(mix), {}, [&written](std::string_view bytes) { written += bytes.size(); },
        kBlockSize, BestVectorLevel(), &lookup);
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Source(mix).size()));
  state.counters["words"] = static_cast<double>(gathered.Words().size());
  Name(state);
}
BENCHMARK(BM_ScannerWithProjectWords)
    ->DenseRange(0, kMixes.size() - 1)
    ->Unit(benchmark::kMillisecond);

void BM_DeclarationReader(benchmark::State& state) {
  const auto mix = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::size_t names = 0;
    ReadDeclarations(Source(mix), [&names](std::string_view, std::size_t) { ++names; });
    benchmark::DoNotOptimize(names);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Source(mix).size()));
  Name(state);
}
BENCHMARK(BM_DeclarationReader)->DenseRange(0, kMixes.size() - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (std::size_t i = 0; i < kMixes.size(); ++i)
    benchmark::AddCustomContext(std::string("mix ") + std::to_string(i) + " " + kMixes[i].name,
                                DescribeStatistics(MeasureText(Source(i))));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
