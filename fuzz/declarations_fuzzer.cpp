// Fuzz target of the declaration reader: arbitrary bytes, with these invariants on each input:
// - the reader ends (libFuzzer's timeout catches a hang) without a sanitizer report;
// - every name is an identifier of word characters that does not begin with a digit, is no
//   keyword of the reader, is at most kLongestDeclaredName long and stands on a line of the
//   text, the lines in order;
// - letter case changes nothing: the text in capitals declares the same names on the same lines;
// - converting with the declared names as project words (first spelling wins) is stable under
//   every option set: converting the output again changes nothing, and the block scanner (in
//   small blocks, so that project words meet block ends) gives what the character scanner gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/declarations.h"
#include "convert/project_lookup.h"
#include "convert/project_words.h"
#include "convert/reference_scanner.h"
#include "convert/scanner.h"
#include "convert/word_tables.h"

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

std::string ConvertInBlocks(std::string_view text, const CaseOptions& options,
                            const ProjectLookup& lookup, std::size_t blockSize) {
  static const std::unique_ptr<Conversion> conversion = std::make_unique<Conversion>();
  conversion->projectWords = &lookup;
  std::string output;
  std::size_t next = 0;
  ConvertStream(
      *conversion,
      {.read =
           [&](char* buffer, std::size_t capacity) {
             const std::size_t got = std::min(capacity, text.size() - next);
             std::memcpy(buffer, text.data() + next, got);
             next += got;
             return got;
           },
       .write = [&](std::string_view, std::string_view converted) { output += converted; }},
      options, blockSize);
  return output;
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
    Require(ConvertInBlocks(text, options, lookup, 18 + (size + 7 * set) % 300) == once,
            "the block scanner as the character scanner");
  }
  return 0;
}
