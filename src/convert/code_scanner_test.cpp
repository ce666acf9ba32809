// The code-only block scanner against its rules (the shared cases, at block sizes that cut them
// everywhere) and against the character scanner on generated text of every mix, in every
// dialect, under every option set, at every vector level, with and without project words.
#include "convert/code_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_cases.h"
#include "convert/code_reference_scanner.h"
#include "convert/declarations.h"
#include "convert/project_words.h"
#include "memory_conversion.h"
#include "pascal_text.h"

namespace {

// The lookups of a run: its project words (from `text`'s declarations, when asked) with its
// dialect's, as the block scanner asks them, and without, as the character scanner does.
struct Lookups {
  // `merged` is built with ProjectWords::Words(true) and goes to the block scanner; `own` is built
  // with Words(false) and goes to the character scanner.
  std::unique_ptr<ProjectLookup> merged, own;
};

Lookups LookupsFor(Dialect dialect, std::string_view declaring = {}) {
  ProjectWords words;
  words.AddDialect(dialect);
  // Each name that `declaring` declares is added under the source name "text" with its line, so a
  // generated text can make its own names known.
  ReadDeclarations(declaring, [&words](std::string_view name, std::size_t line) {
    words.AddDeclaration(name, "text", line);
  });
  return {std::make_unique<ProjectLookup>(words.Words(/*withDialect=*/true)),
          std::make_unique<ProjectLookup>(words.Words(/*withDialect=*/false))};
}

// Each shared case runs in every dialect it lists and under every letter case, with blocks of 20
// bytes. A read of one byte gives the scanner one byte at a time, so a block can end at any place
// in a word, comment or string; 100000 gives a case in one read.
TEST(CodeBlockScanner, FollowsTheRulesWhereverABlockEnds) {
  for (const std::vector<CodeCase>* cases :
       {&kCommentAndStringCases, &kAsmAndNumberCases, &kSkipRegionCases, &kDialectCases}) {
    for (const CodeCase& c : *cases) {
      for (const Dialect dialect : c.dialects) {
        const Lookups lookups = LookupsFor(dialect);
        for (const LetterCase letters : kLetterCases) {
          const CodeCaseText text = Expand(c.text, letters);
          for (const std::size_t readSize : {1, 2, 3, 7, 64, 100000}) {
            SCOPED_TRACE(std::string(NameOf(dialect)) + ", reads of " + std::to_string(readSize) +
                         ": " + text.input);
            EXPECT_EQ(
                ConvertCodeInMemory(text.input, {}, dialect, lookups.merged.get(), 20, readSize),
                text.expected);
          }
        }
      }
    }
  }
}

TEST(CodeBlockScanner, EqualsTheCharacterScannerOnGeneratedText) {
  const std::vector<CaseOptions> optionSets = {{},
                                               CaseOptionsFromLetters("U"),
                                               CaseOptionsFromLetters("F"),
                                               CaseOptionsFromLetters("FR"),
                                               CaseOptionsFromLetters("UFR")};
  // The seed goes up before each text: five mixes times four dialects give seeds 401 to 420, so
  // every pair gets its own text.
  std::uint64_t seed = 400;
  for (const PascalMix mix : {PascalMix::Today, PascalMix::Varied, PascalMix::Hostile,
                              PascalMix::RealLike, PascalMix::CommentHeavy}) {
    for (const Dialect dialect : {Dialect::Tp55, Dialect::Tp7, Dialect::Fpc, Dialect::Delphi}) {
      const std::string text = GeneratePascalText(60000, ++seed, mix);
      for (const bool declared : {false, true}) {
        const Lookups lookups = LookupsFor(dialect, declared ? text : std::string_view());
        for (const CaseOptions& options : optionSets) {
          // The expected text is made once for each option set and then checked at every vector
          // level and both block sizes.
          const std::string expected =
              ConvertCodeByCharacters(text, options, dialect, lookups.own.get());
          for (const VectorLevel level : RunnableVectorLevels()) {
            // Blocks of 300 bytes cut the 60000-byte text about 200 times, so held-back words and
            // carried states are tested often.
            for (const std::size_t blockSize : {kBlockSize, std::size_t{300}}) {
              SCOPED_TRACE(testing::Message()
                           << "mix " << static_cast<int>(mix) << ", " << NameOf(dialect)
                           << (declared ? ", declared" : "") << ", options U"
                           << options.OptUppercase << " F" << options.OptFirst << " R"
                           << options.OptReserved << ", level " << static_cast<int>(level)
                           << ", blocks of " << blockSize);
              // Reads are 1000 bytes each and the lookup is the merged one, unlike the character
              // scanner's.
              const std::string converted = ConvertCodeInMemory(
                  text, options, dialect, lookups.merged.get(), blockSize, 1000, level);
              // Once the sizes match, `first` equals the size only when no byte differs.
              ASSERT_EQ(converted.size(), expected.size());
              const std::size_t first =
                  std::ranges::mismatch(converted, expected).in1 - converted.begin();
              // The message shows 120 bytes of each text starting 60 bytes before the difference,
              // or from byte 0 when it lies within the first 60. For example, a difference at 100
              // shows bytes 40 to 159.
              ASSERT_EQ(first, converted.size())
                  << "first difference at " << first << ": "
                  << converted.substr(first > 60 ? first - 60 : 0, 120)
                  << "\n  expected: " << expected.substr(first > 60 ? first - 60 : 0, 120);
            }
          }
        }
      }
    }
  }
}

TEST(CodeBlockScanner, ShowsTheWordsItRecognises) {
  std::string shown;
  CodeConversion conversion;
  const std::string input = "BEGIN writeln; { writeln } count := $dec; TextColor END.";
  std::size_t next = 0;
  conversion.Convert(
      {.read =
           [&](char* buffer, std::size_t capacity) {
             // No read gives more than 7 bytes, so the words and the comment are split across
             // reads; once `next` reaches the end, 0 is returned.
             const std::size_t got = std::min({capacity, std::size_t{7}, input.size() - next});
             input.copy(buffer, got, next);
             next += got;
             return got;
           },
       .write = [](std::string_view, std::string_view) {},
       .show =
           [&shown](std::string_view converted, std::span<const std::uint32_t> recognised) {
             // `recognised` holds start and end offsets into `converted`, in pairs; the `i + 1`
             // bound skips an unpaired last entry. Each word gets a space after it, which is why
             // the expected string ends with one.
             for (std::size_t i = 0; i + 1 < recognised.size(); i += 2)
               shown.append(converted.substr(recognised[i], recognised[i + 1] - recognised[i]))
                   .append(" ");
           }},
      {}, 20);
  // The "writeln" inside the braces is in a comment and is missing from the shown words, and so
  // are "count" and "$dec".
  EXPECT_EQ(shown, "begin Writeln TextColor end ");
}

}  // namespace
