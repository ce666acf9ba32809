/*
 * Tests the dialect tables: finding a dialect by name, reading Free Pascal's {$mode} names, and
 * classifying words per dialect and mode. Each name is tried in three spellings, so every lookup
 * is checked to ignore letter case. The last test walks each dialect's word list through
 * ForEachDialectWord and checks that classifying a listed word agrees with the list, in both of
 * Free Pascal's word sets.
 */
#include "convert/dialects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The word in lower case, in capitals and in alternating case, as users type them.
std::vector<std::string> Spellings(std::string_view word) {
  // The three copies keep the word's length, so each position is overwritten in place. For "tp7"
  // the result is "tp7", "TP7" and "tP7": the digit has no case and stays the same in all three.
  std::string lower(word), upper(word), alternating(word);
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char capital = UpperAscii(word[i]);
    // Only A to Z move down by 32 to their small letters, for example 'T' (84) to 't' (116).
    // Digits and '_' come through unchanged from UpperAscii.
    const char small = capital >= 'A' && capital <= 'Z' ? char(capital + 32) : capital;
    lower[i] = small;
    upper[i] = capital;
    alternating[i] = i % 2 == 0 ? small : capital;
  }
  return {lower, upper, alternating};
}

// A name maps to its dialect in any letter case, and NameOf gives back the lower-case name, so the
// two functions round-trip.
TEST(Dialects, AreFoundByTheirNameInAnyLetterCase) {
  const std::pair<std::string_view, Dialect> known[] = {{"tp55", Dialect::Tp55},
                                                        {"tp7", Dialect::Tp7},
                                                        {"fpc", Dialect::Fpc},
                                                        {"delphi", Dialect::Delphi}};
  for (const auto& [name, dialect] : known) {
    for (const std::string& spelling : Spellings(name)) {
      EXPECT_EQ(FindDialect(spelling), dialect) << spelling;
    }
    EXPECT_EQ(NameOf(dialect), name);
  }
  // Matching is exact apart from letter case. An empty name, a missing digit, an inner or trailing
  // space, a trailing newline and a longer or shorter name are all unknown.
  for (std::string_view unknown : {"", "tp6", "tp 7", "tp7 ", "fpc\n", "objfpc", "delphi7", "t"})
    EXPECT_EQ(FindDialect(unknown), std::nullopt) << unknown;
  EXPECT_EQ(KnownDialectNames(), "tp55, tp7, fpc, delphi");
  EXPECT_EQ(kDefaultDialect, Dialect::Tp55);
}

TEST(Dialects, FreePascalModesSwitchTheObjectPascalWordsAndNesting) {
  struct Case {
    std::string_view name;
    bool objectPascalWords, nestedComments;
  };
  const Case cases[] = {
      {"objfpc", true, true},         {"fpc", false, true},
      {"tp", false, false},           {"delphi", true, false},
      {"delphiunicode", true, false}, {"macpas", false, false},
      {"iso", false, false},          {"extendedpascal", false, false},
  };
  for (const Case& c : cases) {
    for (const std::string& spelling : Spellings(c.name)) {
      // Every mode name is read under Dialect::Fpc in all three spellings, and each must be found
      // (ASSERT stops this case if not).
      const std::optional<LanguageMode> mode = ModeNamed(Dialect::Fpc, spelling);
      ASSERT_TRUE(mode) << spelling;
      EXPECT_EQ(mode->objectPascalWords, c.objectPascalWords) << spelling;
      EXPECT_EQ(mode->nestedComments, c.nestedComments) << spelling;
    }
    // The same mode names under any other dialect give no mode.
    for (const Dialect other : {Dialect::Tp55, Dialect::Tp7, Dialect::Delphi})
      EXPECT_EQ(ModeNamed(other, c.name), std::nullopt) << "only Free Pascal reads {$mode}";
  }
  // Unknown mode names, the empty one included, give no mode even for Free Pascal.
  for (std::string_view unknown : {"", "objfpc2", "turbo", "obj fpc"})
    EXPECT_EQ(ModeNamed(Dialect::Fpc, unknown), std::nullopt) << unknown;

  // Free Pascal starts with both switches on, as objfpc sets them. Delphi starts with the Object
  // Pascal words but without nested comments, and both Turbo dialects start with neither.
  const LanguageMode fpc = InitialMode(Dialect::Fpc);
  EXPECT_TRUE(fpc.objectPascalWords && fpc.nestedComments) << "objfpc is Free Pascal's default";
  const LanguageMode delphi = InitialMode(Dialect::Delphi);
  EXPECT_TRUE(delphi.objectPascalWords && !delphi.nestedComments);
  for (const Dialect turbo : {Dialect::Tp55, Dialect::Tp7})
    EXPECT_FALSE(InitialMode(turbo).objectPascalWords || InitialMode(turbo).nestedComments);
  EXPECT_TRUE(HasMultiLineStrings(Dialect::Delphi));
  EXPECT_FALSE(HasMultiLineStrings(Dialect::Fpc));
}

TEST(Dialects, ClassifyWordsByTheirOwnTables) {
  // kTp leaves both switches at their false defaults.
  constexpr LanguageMode kObjFpc = {.objectPascalWords = true, .nestedComments = true};
  constexpr LanguageMode kTp = {};
  struct Case {
    Dialect dialect;
    LanguageMode mode;
    std::string_view word, spelling;
    bool reserved;
  };
  // An empty expected spelling means the word is unknown in that dialect and mode. For example,
  // "text" and "asm" are unknown under tp55 but known under tp7, and "try" is known under Fpc only
  // with kObjFpc.
  const Case cases[] = {
      // tp55: the built-in table alone.
      {Dialect::Tp55, kTp, "writeln", "Writeln", false},
      {Dialect::Tp55, kTp, "textcolor", "TextColor", false},
      {Dialect::Tp55, kTp, "virtual", "virtual", true},
      {Dialect::Tp55, kTp, "real", "real", false},
      {Dialect::Tp55, kTp, "text", "", false},
      {Dialect::Tp55, kTp, "asm", "", false},
      // tp7: the table and the later versions' words.
      {Dialect::Tp7, kTp, "text", "Text", false},
      {Dialect::Tp7, kTp, "strpas", "StrPas", false},
      {Dialect::Tp7, kTp, "asm", "asm", true},
      {Dialect::Tp7, kTp, "textcolor", "TextColor", false},
      // fpc: its reserved words by mode, and the System unit's names only.
      {Dialect::Fpc, kObjFpc, "try", "try", true},
      {Dialect::Fpc, kObjFpc, "property", "property", true},
      {Dialect::Fpc, kTp, "try", "", false},
      {Dialect::Fpc, kTp, "class", "", false},
      {Dialect::Fpc, kTp, "operator", "operator", true},
      {Dialect::Fpc, kTp, "self", "self", true},
      {Dialect::Fpc, kTp, "absolute", "absolute", true},
      {Dialect::Fpc, kObjFpc, "real", "Real", false},
      {Dialect::Fpc, kObjFpc, "pchar", "PChar", false},
      {Dialect::Fpc, kObjFpc, "writeln", "Writeln", false},
      {Dialect::Fpc, kObjFpc, "read", "Read", false},
      {Dialect::Fpc, kObjFpc, "textcolor", "", false},
      {Dialect::Fpc, kObjFpc, "virtual", "", false},
      {Dialect::Fpc, kObjFpc, "ch", "", false},
      {Dialect::Fpc, kObjFpc, "freemin", "", false},
      // delphi: its reserved words and the System unit's names.
      {Dialect::Delphi, kObjFpc, "resourcestring", "resourcestring", true},
      {Dialect::Delphi, kObjFpc, "self", "Self", false},
      {Dialect::Delphi, kObjFpc, "absolute", "", false},
      {Dialect::Delphi, kObjFpc, "on", "", false},
      {Dialect::Delphi, kObjFpc, "operator", "", false},
      {Dialect::Delphi, kObjFpc, "maxint", "MaxInt", false},
      {Dialect::Delphi, kObjFpc, "name", "", false},
  };
  for (const Case& c : cases) {
    for (const std::string& spelling : Spellings(c.word)) {
      SCOPED_TRACE(std::string(NameOf(c.dialect)) + " " + spelling);
      // SCOPED_TRACE tags each failure with the dialect and the spelling, since every case runs
      // three times.
      const WordKnowledge known = ClassifyInDialect(c.dialect, c.mode, spelling);
      EXPECT_EQ(known.spelling, c.spelling);
      EXPECT_EQ(known.reserved, c.reserved);
    }
  }
}

// For every dialect, the words the list yields must be exactly what the classifier reports.
TEST(Dialects, ListTheWordsTheyClassify) {
  // What a lookup built from the listed words knows is what the binary search knows, in both
  // of Free Pascal's word sets.
  for (const Dialect dialect : {Dialect::Tp55, Dialect::Tp7, Dialect::Fpc, Dialect::Delphi}) {
    std::set<std::string> capitals;
    ForEachDialectWord(dialect, [&](const DialectWord& word) {
      SCOPED_TRACE(std::string(NameOf(dialect)) + " " + std::string(word.spelling));
      std::string upper(word.spelling);
      UpperInPlace(upper);
      // Comparing upper-case forms catches a word listed twice in different letter cases.
      EXPECT_TRUE(capitals.insert(upper).second) << "listed once";
      // A word marked objectPascalOnly must also be reserved.
      EXPECT_TRUE(word.reserved || !word.objectPascalOnly);
      EXPECT_EQ(IsReservedInDialect(dialect, word.spelling), word.reserved);
      const WordKnowledge full =
          ClassifyInDialect(dialect, {.objectPascalWords = true}, word.spelling);
      EXPECT_EQ(full.spelling, word.spelling);
      EXPECT_EQ(full.reserved, word.reserved);
      // With the default mode, only the objectPascalOnly words become unknown (an empty spelling).
      const WordKnowledge turbo = ClassifyInDialect(dialect, {}, word.spelling);
      EXPECT_EQ(turbo.spelling.empty(), word.objectPascalOnly);
    });
    // Only tp55 lists no words of its own.
    EXPECT_EQ(capitals.empty(), dialect == Dialect::Tp55);
  }
}

}  // namespace
