// The scope pass on real code of today, Debian's Free Pascal sources as test data: every Pascal
// file of the compiler's sources (fpc-source) and of the Lazarus class library (lazarus-src) is
// read in Free Pascal's dialect, with its include files and the units it uses among them. The
// pass must end (ctest's timeout catches a hang) with every file read, each file's scopes sound
// (names that are identifiers on lines of their source, regions nested in their parents), and
// the counts of what it collected are shown, with the spellings that the report over all of it
// finds changing the most uses. It skips where the packages are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "convert/declarations.h"
#include "convert/word_tables.h"
#include "fmt/scope_pass.h"
#include "fmt/spelling_report.h"
#include "packaged_sources.h"
#include "run_binary.h"

namespace {

// What is wrong with `scopes`, as a message; empty when nothing is.
std::string Unsound(const FileScopes& scopes) {
  for (const Declaration& declared : scopes.declarations) {
    const std::string_view name = scopes.NameOf(declared);
    if (name.empty() || name.size() > kLongestDeclaredName || (name[0] >= '0' && name[0] <= '9') ||
        !std::ranges::all_of(name, [](char c) { return IsWordChar(c); })) {
      return "a name that is no identifier: " + std::string(name);
    }
    if (declared.line == 0 || declared.source >= scopes.sources.size() ||
        declared.region >= scopes.regions.size() ||
        (declared.owner != kNoIndex && declared.owner >= scopes.types.size())) {
      return "a declaration out of bounds: " + std::string(name);
    }
  }
  for (std::size_t index = 1; index < scopes.regions.size(); ++index) {
    const ScopeRegion& region = scopes.regions[index];
    const ScopeRegion& parent = scopes.regions[region.parent];
    if (region.parent >= index || region.begin > region.end || region.begin < parent.begin ||
        region.end > parent.end || region.depth != parent.depth + 1 ||
        region.begin < scopes.regions[index - 1].begin) {
      return "region " + std::to_string(index) + " does not nest";
    }
  }
  return {};
}

void ReadAll(const std::string& name, const std::vector<std::string>& files) {
  std::vector<WalkItem> items;
  for (const std::string& path : files)
    items.push_back({path, {}});
  FmtSettings settings;
  settings.dialect = Dialect::Fpc;
  settings.jobs = 2;
  settings.declared = true;
  ProjectWords words(Dialect::Fpc);
  words.AddDialect(Dialect::Fpc);
  const ProjectLookup lookup(words.Words());
  RunScopes scopes(words);
  scopes.Read(settings, items);
  for (std::size_t index = 0; index < items.size(); ++index) {
    const FileScopes* read = scopes.ScopesOfFile(index);
    ASSERT_NE(read, nullptr) << items[index].path;
    const std::string unsound = Unsound(*read);
    EXPECT_EQ(unsound, "") << items[index].path;
  }
  const RunScopes::Counts counts = scopes.Collected();
  EXPECT_EQ(counts.files, files.size());
  std::cout << name << ": " << counts.files << " files and " << counts.outsideUnits
            << " units beside them; " << counts.names << " names, " << counts.members
            << " members, " << counts.unitNames << " unit names, " << counts.types
            << " structured types; " << counts.routines << " routine, " << counts.withBodies
            << " with and " << counts.blocks << " block regions; " << counts.includes
            << " include files read; " << counts.usesFound << " of " << counts.uses
            << " used units found\n";
  const std::vector<std::string> report = SpellingReport(settings, items, scopes, &lookup);
  EXPECT_FALSE(report.empty());
  std::cout << name << ": " << report.size() << " spellings change uses; the most:\n";
  for (std::size_t line = 0; line < std::min<std::size_t>(5, report.size()); ++line)
    std::cout << "  " << report[line] << "\n";
}

// Hundreds of megabytes of real code: the build with sanitizers, many times slower, reads every
// tenth file only, which still meets each construct the sources hold many times.
std::vector<std::string> Sample(std::vector<std::string> files) {
#if defined(ORVELT_SANITIZED)
  std::vector<std::string> sample;
  for (std::size_t index = 0; index < files.size(); index += 10)
    sample.push_back(files[index]);
  return sample;
#else
  return files;
#endif
}

TEST(ScopesOnRealCode, ReadsAllOfFreePascalsSources) {
  const std::vector<std::string> files = PackagedPascalFiles({"fpc-source-*"});
  if (files.empty()) GTEST_SKIP() << "fpc-source is not installed";
  ReadAll("fpc-source", Sample(files));
}

TEST(ScopesOnRealCode, ReadsAllOfLazarussSources) {
  std::vector<std::string> files = PackagedPascalFiles({"lazarus-src-*"});
  if (files.empty()) GTEST_SKIP() << "lazarus-src is not installed";
  ReadAll("lazarus-src", Sample(files));
}

}  // namespace
