/*
 * Checks ApplyCaseRules on words looked up by ClassifyBySearch. It covers the spelling each
 * combination of -F, -R and -U gives a reserved word, another known word and an unknown one, and
 * that the table's spelling replaces the source's whatever its case. It also covers when a word
 * counts as recognised.
 */
#include "convert/case_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_conversion.h"

namespace {

struct Outcome {
  std::string word;
  bool recognised;
};

// The word is rewritten in place, so the copy taken by value is what the outcome holds.
Outcome Apply(std::string word, const CaseOptions& options) {
  const bool recognised = ApplyCaseRules(word, ClassifyBySearch(word), options);
  return {word, recognised};
}

// The outcome for a reserved word, another known word and an unknown word, by options.
TEST(ApplyCaseRules, FollowsTheRuleTable) {
  struct Row {
    std::string_view options;
    std::string_view reserved, known, unknown;  // from Begin, textcolor, myVar
  };
  // Trace for "FU" on Begin: -F skips the reserved word since -R is off, the table spelling
  // "begin" is copied, then -U upper-cases it. For "F" on textcolor, -F capitalises the first
  // letter and so the table spelling is not copied, giving Textcolor.
  const Row rows[] = {
      {"", "begin", "TextColor", "myVar"},   {"U", "BEGIN", "TextColor", "myVar"},
      {"F", "begin", "Textcolor", "MyVar"},  {"FR", "Begin", "Textcolor", "MyVar"},
      {"FU", "BEGIN", "Textcolor", "MyVar"}, {"FRU", "BEGIN", "Textcolor", "MyVar"},
      {"R", "begin", "TextColor", "myVar"},
  };
  for (const Row& row : rows) {
    const CaseOptions options = CaseOptionsFromLetters(row.options);
    SCOPED_TRACE(std::string("options ") + std::string(row.options));
    EXPECT_EQ(Apply("Begin", options).word, row.reserved);
    EXPECT_TRUE(Apply("Begin", options).recognised);
    EXPECT_EQ(Apply("textcolor", options).word, row.known);
    EXPECT_TRUE(Apply("textcolor", options).recognised);
    const Outcome unknown = Apply("myVar", options);
    EXPECT_EQ(unknown.word, row.unknown);
    // An unknown word counts as recognised only when -F has changed its first letter.
    EXPECT_EQ(unknown.recognised, options.OptFirst);
  }
}

TEST(ApplyCaseRules, TableSpellingDoesNotDependOnTheSourceSpelling) {
  for (std::string_view source : {"writeln", "WRITELN", "wRiTeLn"}) {
    EXPECT_EQ(Apply(std::string(source), {}).word, "Writeln");
    EXPECT_EQ(Apply(std::string(source), CaseOptionsFromLetters("U")).word, "Writeln");
  }
  for (std::string_view source : {"procedure", "PROCEDURE", "pRoCeDuRe"}) {
    EXPECT_EQ(Apply(std::string(source), {}).word, "procedure");
    EXPECT_EQ(Apply(std::string(source), CaseOptionsFromLetters("FU")).word, "PROCEDURE");
  }
}

TEST(ApplyCaseRules, RecognisesUnchangedSpellings) {
  EXPECT_TRUE(Apply("begin", {}).recognised);
  // Under -F a word the tables don't know still counts as recognised, even when its first byte
  // stays the same.
  const Outcome digits = Apply("123", CaseOptionsFromLetters("F"));
  EXPECT_EQ(digits.word, "123");
  EXPECT_TRUE(digits.recognised);
  EXPECT_FALSE(Apply("123", {}).recognised);
  EXPECT_EQ(Apply("_under", CaseOptionsFromLetters("F")).word, "_under");
}

}  // namespace
