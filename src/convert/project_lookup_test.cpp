/*
 * Tests the lookup of a run's project words, both directly and through the two converters it
 * feeds. SampleWords builds one shared lookup once. ExpectConversion runs the
 * character-by-character converter and the in-memory converter, with several block sizes at every
 * runnable vector level. It also converts the expected text again to check that it stays the same.
 * The tests cover letter case, whole-word matching, words that cross block ends, a word one past
 * the longest, and an empty lookup, which must leave the tables' output unchanged.
 */
#include "convert/project_lookup.h"

#include <gtest/gtest.h>

#include "convert/declarations.h"
#include "convert/reference_scanner.h"
#include "memory_conversion.h"
#include "pascal_text.h"

namespace {

// This word is longer than one 8-byte load, so its hash is built from several lanes.
const std::string kLongWord = "ProjectWordLongerThanTheLookupLanes";  // 35 characters
// 254 'p's and a 'Q' make 255 characters. The FindsEachWord test checks that this length is
// kLongestDeclaredName.
const std::string kLongestWord = std::string(254, 'p') + "Q";         // kLongestDeclaredName

ProjectLookup Lookup(std::vector<ProjectWord> words) {
  // The constructor copies the words into the lookup, so a temporary vector is enough here.
  return ProjectLookup(words);
}

const ProjectLookup& SampleWords() {
  // The true after "asm" marks it as reserved.
  static const ProjectLookup lookup =
      Lookup({{"myName"}, {"ch"}, {"Real"}, {kLongWord}, {kLongestWord}, {"asm", true}, {"x_1"}});
  return lookup;
}

// Checks both scanners, in blocks of several sizes at every vector level, and that the expected
// text is stable.
void ExpectConversion(std::string_view input, std::string_view expected, std::string_view letters,
                      const ProjectLookup& words = SampleWords()) {
  const CaseOptions options = CaseOptionsFromLetters(letters);
  SCOPED_TRACE(testing::Message() << "input \"" << input << "\" options " << letters);
  EXPECT_EQ(ConvertByCharacters(input, options, &words), expected);
  for (VectorLevel level : RunnableVectorLevels()) {
    // Blocks of 18 and 40 bytes cut the long words at many different offsets, while kBlockSize
    // usually holds the whole input.
    for (std::size_t blockSize : {std::size_t{18}, std::size_t{40}, std::size_t{300}, kBlockSize}) {
      EXPECT_EQ(ConvertInMemory(input, options, blockSize, level, &words), expected)
          << "blocks of " << blockSize << " level " << static_cast<int>(level);
    }
  }
  // Converting the expected text again must give it back unchanged.
  EXPECT_EQ(ConvertInMemory(expected, options, kBlockSize, BestVectorLevel(), &words), expected)
      << "not stable";
}

TEST(ProjectLookup, FindsEachWordInAnyLetterCaseAndNothingElse) {
  const ProjectLookup& words = SampleWords();
  EXPECT_EQ(words.Longest(), kLongestDeclaredName);
  for (std::string_view word : {"MYNAME", "myname", "CH", "REAL", "ASM", "X_1"}) {
    EXPECT_FALSE(words.Find(word.data(), word.size()).spelling.empty()) << word;
  }
  EXPECT_EQ(words.Find("MYNAME", 6).spelling, "myName");
  EXPECT_TRUE(words.Find("Asm", 3).reserved);
  EXPECT_FALSE(words.Find("myName", 6).reserved);
  // Prefixes, extensions, a near miss ("x1" against "x_1"), words outside the project and the
  // empty word all give an empty spelling.
  for (std::string_view word : {"myNam", "myNames", "c", "x1", "begin", "Writeln", ""}) {
    EXPECT_TRUE(words.Find(word.data(), word.size()).spelling.empty()) << word;
  }
  // With no words, Longest is 0, so FindWith returns before hashing any word longer than 0.
  const ProjectLookup none = Lookup({});
  EXPECT_EQ(none.Longest(), 0u);
  EXPECT_TRUE(none.Find("ch", 2).spelling.empty());
}

TEST(ProjectLookup, ProjectWordsFollowTheCaseRulesOfIdentifiers) {
  struct Case {
    std::string_view input, expected, options = "";
  };
  const Case cases[] = {
      // Known like table identifiers, before the table: CH is the project's ch here.
      {"MYNAME := CH + REAL; WRITELN(x_1)", "myName := ch + Real; Writeln(x_1)"},
      {"MYNAME ASM begin", "myName ASM BEGIN", "U"},
      {"mYNAME asm begin", "MYNAME asm begin", "F"},
      {"myname asm begin", "Myname Asm Begin", "FR"},
      {"myname Asm begin", "Myname ASM BEGIN", "FU"},
      {"MyName ASM Begin", "myName asm begin", "R"},
      // In (* *) comments too, never in strings or { } comments.
      {"(* MYNAME *) 'MYNAME' { MYNAME } MYNAME", "(* myName *) 'MYNAME' { MYNAME } myName"},
      // Whole words only.
      {"MYNAMES XMYNAME MYNAME_ CHR", "MYNAMES XMYNAME MYNAME_ Chr"},
  };
  // The third field holds the option letters. An empty string means the default options.
  for (const Case& c : cases)
    ExpectConversion(c.input, c.expected, c.options);
}

TEST(ProjectLookup, LongProjectWordsAreDecidedWholeAtEveryBlockEnd) {
  std::string upper = kLongWord;
  UpperInPlace(upper);
  std::string longestUpper = kLongestWord;
  UpperInPlace(longestUpper);
  // Every offset of the words against the block ends of the sizes ExpectConversion uses.
  for (std::size_t pad = 0; pad < 40; ++pad) {
    const std::string spaces(pad, ' ');
    ExpectConversion(spaces + upper + " " + longestUpper + " " + upper + "X",
                     spaces + kLongWord + " " + kLongestWord + " " + upper + "X", "");
  }
  // One past the longest project word is unknown; -F still takes its first letter.
  const std::string tooLong = longestUpper + "Q";
  ExpectConversion(tooLong + " " + upper, tooLong + " " + kLongWord, "");
  ExpectConversion("x" + tooLong, "X" + tooLong, "F");
}

TEST(ProjectLookup, WithoutProjectWordsTheConversionIsTheTables) {
  const ProjectLookup none = Lookup({});
  // Converting with an empty lookup must equal converting with no lookup, for the whole generated
  // text and each set of options, in both converters.
  const std::string text = GeneratePascalText(100000, 11, true);
  for (std::string_view letters : {"", "U", "F", "FRU"}) {
    const CaseOptions options = CaseOptionsFromLetters(letters);
    const std::string plain = ConvertInMemory(text, options);
    EXPECT_EQ(ConvertInMemory(text, options, kBlockSize, BestVectorLevel(), &none), plain)
        << letters;
    EXPECT_EQ(ConvertByCharacters(text, options, &none), plain) << letters;
  }
}

}  // namespace
