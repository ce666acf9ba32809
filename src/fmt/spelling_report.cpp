// This file implements the report over the conversions of every file with a tally of its own,
// merged in the run's order.
#include "fmt/spelling_report.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "convert/scanner.h"
#include "convert/word_tables.h"
#include "fmt/input_conversion.h"
#include "fmt/parallel_run.h"
#include "fmt/source_file.h"

namespace {

// The sums for one key over every file merged so far. The resolution is taken from the first
// merged entry with any count. Spelling and origin are filled only for the lines that will be
// shown, just before the sort.
struct Totals {
  Resolution resolution;
  std::uint64_t changed = 0;
  std::uint64_t kept = 0;
  std::uint64_t files = 0;
  std::string spelling;  // for the lines shown
  std::string origin;
};

// Counted(1, "use") gives "1 use"; Counted(0, "use") gives "0 uses"; Counted(3, "file") gives "3
// files".
std::string Counted(std::uint64_t count, std::string_view one) {
  return std::to_string(count) + ' ' + std::string(one) + (count == 1 ? "" : "s");
}

}  // namespace

std::vector<std::string> SpellingReport(const FmtSettings& settings,
                                        std::span<const WalkItem> items, const RunScopes& scopes,
                                        const ProjectLookup* words) {
  // A Work object keeps a conversion engine and a directory cache that RunInOrder passes back in
  // for later items, so neither is rebuilt for each file.
  struct Work {
    std::unique_ptr<ConversionEngines> conversion = std::make_unique<ConversionEngines>();
    DirectoryCache directories;
  };
  // By origin while the files come.
  std::unordered_map<SpellingTally::Key, Totals, SpellingTally::KeyHash> byOrigin;
  RunInOrder<Work>(
      items.size(), settings.jobs,
      [&](std::size_t index, Work& work) {
        SpellingTally tally(settings.caseOptions);
        // Items that are not files give an empty tally, so the merge still receives one tally per
        // index.
        if (!items[index].IsFile()) return tally;
        // A file that cannot be read counts nothing: the report is of what the run converts.
        const SourceFile source(items[index], SourceKinds::RegularOrPipes, work.directories);
        if (!source.failure().empty()) return tally;
        const std::unique_ptr<ScopeResolver> resolver = scopes.ResolverFor(index);
        resolver->SetTally(&tally);
        work.conversion->Set(settings, words);
        // The resolver lives only for this call, so the engines are detached from it again once
        // the file has been converted.
        work.conversion->SetScopes(resolver.get());
        tally.StartFile(index);
        ConvertDescriptor(source.fd(), settings.caseOptions, *work.conversion,
                          [](std::string_view, std::string_view) { return true; });
        work.conversion->SetScopes(nullptr);
        return tally;
      },
      [&](std::size_t, SpellingTally& tally) {
        for (const auto& [key, entry] : tally.Entries()) {
          const auto& [resolution, counts] = entry;
          Totals& total = byOrigin[key];
          // An entry merged earlier with zero counts leaves both sums at zero, so a later file's
          // resolution can still replace it.
          if (total.changed + total.kept == 0) total.resolution = resolution;
          total.changed += counts.changed;
          total.kept += counts.kept;
          // A file adds one to files only when it changed at least one use of the key.
          total.files += counts.changed > 0;
        }
      });
  std::vector<Totals*> shown;
  for (auto& [key, total] : byOrigin) {
    // Spellings that only kept uses are not reported.
    if (total.changed == 0) continue;
    total.spelling = total.resolution.knowledge.spelling;
    total.origin = OriginText(total.resolution.origin);
    shown.push_back(&total);
  }
  // The most changes come first, then UpperLess order. Spellings that UpperLess does not order
  // either way fall back to bytewise spelling, then origin. The result is a total order that does
  // not depend on the unordered map's iteration.
  std::ranges::sort(shown, [](const Totals* a, const Totals* b) {
    if (a->changed != b->changed) return a->changed > b->changed;
    if (UpperLess(a->spelling, b->spelling) != UpperLess(b->spelling, a->spelling)) {
      return UpperLess(a->spelling, b->spelling);
    }
    return std::tie(a->spelling, a->origin) < std::tie(b->spelling, b->origin);
  });
  std::vector<std::string> lines;
  lines.reserve(shown.size());
  for (const Totals* total : shown) {
    // For example, 3 changed uses in 1 file with 2 kept give "SPELLING\tORIGIN\tchanges 3 uses in
    // 1 file, keeps 2".
    lines.push_back(total->spelling + '\t' + total->origin + "\tchanges " +
                    Counted(total->changed, "use") + " in " + Counted(total->files, "file") +
                    ", keeps " + std::to_string(total->kept));
  }
  return lines;
}
