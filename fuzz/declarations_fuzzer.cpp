// Fuzz target of the declaration reader: arbitrary bytes, with these invariants on each input:
// - the reader ends (libFuzzer's timeout catches a hang) without a sanitizer report;
// - every name is an identifier of word characters that does not begin with a digit, is no
//   keyword of the reader, is at most kLongestDeclaredName long and stands on a line of the
//   text, the lines in order;
// - letter case changes nothing: the text in capitals declares the same names on the same lines;
// - converting with the declared names as project words (first spelling wins) is stable under
//   every option set: converting the output again changes nothing, and the block scanner (in
//   small blocks, so that project words meet block ends) gives what the character scanner gives;
// - under every dialect, the scopes it reads hang together: regions nest inside their parents
//   in the order they begin, every declaration stands inside the text, in its region (a
//   repeated parameter where the one it repeats stands), with a name no mode of the dialect
//   reserves, and a member has its type; a unit read only up to its implementation declares
//   what the whole reading declares there;
// - converting with those scopes (each word asking for the declaration it sees) is stable, and
//   the block scanner gives what the character scanner gives, orvelt's and the code-only one;
// - statement parts skipped in vector strides give the scopes a byte at a time gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert/code_reference_scanner.h"
#include "convert/code_scanner.h"
#include "convert/declarations.h"
#include "convert/project_lookup.h"
#include "convert/project_words.h"
#include "convert/reference_scanner.h"
#include "convert/scanner.h"
#include "convert/scope_resolver.h"
#include "convert/word_tables.h"
#include "memory_conversion.h"
#include "os/ascii_case.h"
#include "scope_description.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "declaration reader invariant broken: %s\n", what);
  std::abort();
}

struct Declared {
  std::string name;
  std::size_t line;
};

std::vector<Declared> DeclaredIn(std::string_view text) {
  std::vector<Declared> declared;
  ReadDeclarations(text, [&declared](std::string_view name, std::size_t line) {
    declared.push_back({std::string(name), line});
  });
  return declared;
}

// The code-only conversion in `dialect` with `resolver` first, in blocks of `blockSize`.
std::string ConvertCodeScopedInBlocks(std::string_view text, const CaseOptions& options,
                                      Dialect dialect, const ScopeResolver& resolver,
                                      std::size_t blockSize) {
  ProjectWords dialectWords;
  dialectWords.AddDialect(dialect);
  const ProjectLookup words(dialectWords.Words());
  return ConvertCodeScopedInMemory(text, options, dialect, resolver, &words, blockSize);
}

void CheckScopes(const FileScopes& scopes, std::string_view code, Dialect dialect) {
  Require(!scopes.regions.empty() && scopes.regions[0].begin == 0 &&
              scopes.regions[0].end == kEndOfFile,
          "the first region is the file");
  for (std::size_t i = 1; i < scopes.regions.size(); ++i) {
    const ScopeRegion& region = scopes.regions[i];
    Require(region.begin >= scopes.regions[i - 1].begin, "regions in the order they begin");
    Require(region.parent < i, "a region's parent comes before it");
    const ScopeRegion& parent = scopes.regions[region.parent];
    Require(parent.begin <= region.begin && region.begin < region.end && region.end <= parent.end,
            "a region lies inside its parent");
    Require(region.depth == parent.depth + 1, "a region is one deeper than its parent");
  }
  for (const Declaration& declaration : scopes.declarations) {
    const std::string_view name = scopes.NameOf(declaration);
    Require(!name.empty() && name.size() <= kLongestDeclaredName, "a scoped name's length");
    Require(declaration.at + name.size() <= code.size() &&
                EqualIgnoringCase(code.substr(declaration.at, name.size()), name),
            "a declaration's name stands where it says");
    Require(declaration.region < scopes.regions.size(), "a declaration's region is one of them");
    if (declaration.kind != DeclarationKind::Unit) {
      // A repeated parameter has the place of the one it repeats.
      Require(declaration.repeats != kNoIndex || scopes.Holds(declaration.region, declaration.at),
              "a declaration stands in its region");
      Require(!IsReservedForReader(name, dialect), "no reserved word of the dialect is a name");
    }
    Require((declaration.kind == DeclarationKind::Member) == (declaration.owner != kNoIndex) &&
                (declaration.owner == kNoIndex || declaration.owner < scopes.types.size()),
            "a member, and only a member, has its type");
    Require(declaration.repeats == kNoIndex || declaration.repeats < scopes.declarations.size(),
            "a repeated parameter repeats a declaration");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view code = text.substr(0, text.find(kEndOfText));
  const std::size_t lines =
      1 + static_cast<std::size_t>(std::count(code.begin(), code.end(), '\n'));

  const std::vector<Declared> declared = DeclaredIn(text);
  std::size_t previousLine = 1;
  for (const Declared& name : declared) {
    Require(!name.name.empty() && name.name.size() <= kLongestDeclaredName, "a name's length");
    Require(std::ranges::all_of(name.name, [](char c) { return IsWordChar(c); }) &&
                !(name.name[0] >= '0' && name.name[0] <= '9'),
            "a name is an identifier");
    Require(!IsReaderKeyword(name.name), "no keyword is a name");
    Require(code.find(name.name) != std::string_view::npos, "a name stands in the code");
    Require(name.line >= previousLine && name.line <= lines, "lines in order and in the text");
    previousLine = name.line;
  }

  std::string capitals(text);
  for (char& c : capitals)
    c = UpperAscii(c);
  const std::vector<Declared> declaredInCapitals = DeclaredIn(capitals);
  Require(declaredInCapitals.size() == declared.size(), "capitals declare as many names");
  for (std::size_t i = 0; i < declared.size(); ++i) {
    std::string upper = declared[i].name;
    UpperInPlace(upper);
    Require(declaredInCapitals[i].name == upper && declaredInCapitals[i].line == declared[i].line,
            "capitals declare the same names on the same lines");
  }

  ProjectWords gathered;
  for (const Declared& name : declared)
    gathered.AddDeclaration(name.name, "input", name.line);
  const ProjectLookup lookup(gathered.Words());
  for (int set = 0; set < 8; ++set) {
    const CaseOptions options{
        .OptUppercase = (set & 1) != 0, .OptReserved = (set & 2) != 0, .OptFirst = (set & 4) != 0};
    const std::string once = ConvertByCharacters(text, options, &lookup);
    Require(ConvertByCharacters(once, options, &lookup) == once,
            "converting with the declared words twice is converting once");
    Require(ConvertInMemory(text, options, 18 + (size + 7 * set) % 300, BestVectorLevel(),
                            &lookup) == once,
            "the block scanner as the character scanner");
  }

  for (const DialectName& named : kDialectNames) {
    const FileScopes scopes = ReadScopes(text, {.dialect = named.dialect, .path = "input"});
    CheckScopes(scopes, code, named.dialect);
    ReadingOptions bytewise{.dialect = named.dialect, .path = "input"};
    bytewise.strides = SkipperStrides::Bytes;
    Require(DescribeScopes(ReadScopes(text, bytewise)) == DescribeScopes(scopes),
            "statements skipped in strides as a byte at a time");
    const FileScopes interface =
        ReadScopes(text, {.dialect = named.dialect, .path = "input", .interfaceOnly = true});
    CheckScopes(interface, code, named.dialect);
    Require(interface.declarations.size() <= scopes.declarations.size(),
            "the interface declares no more than the whole unit");
    for (std::size_t i = 0; i < interface.declarations.size(); ++i) {
      Require(
          interface.declarations[i].at == scopes.declarations[i].at &&
              interface.NameOf(interface.declarations[i]) == scopes.NameOf(scopes.declarations[i]),
          "the interface declares what the whole unit declares there");
    }
    const ScopeResolver resolver({.own = &scopes}, nullptr, nullptr);
    for (int set = 0; set < 8; set += 3) {
      const CaseOptions options{.OptUppercase = (set & 1) != 0,
                                .OptReserved = (set & 2) != 0,
                                .OptFirst = (set & 4) != 0};
      const std::string once = ConvertByCharacters(text, options, resolver);
      Require(ConvertScopedInMemory(text, options, resolver, 18 + (size + 5 * set) % 300) == once,
              "scoped: the block scanner as the character scanner");
      Require(ConvertCodeScopedInBlocks(text, options, named.dialect, resolver,
                                        18 + (size + 3 * set) % 300) ==
                  ConvertCodeByCharacters(text, options, named.dialect, resolver),
              "scoped: the code-only block scanner as its character scanner");
      const FileScopes again = ReadScopes(once, {.dialect = named.dialect, .path = "input"});
      const ScopeResolver resolverAgain({.own = &again}, nullptr, nullptr);
      Require(ConvertByCharacters(once, options, resolverAgain) == once,
              "converting with the scopes twice is converting once");
    }
  }
  return 0;
}
