/*
 * Tests the gathering of project words: how a word list is read and when it is refused, the order
 * in which lists, declarations, the dialect and the built-in table take precedence, the origin
 * each spelling reports, the listing, and how Free Pascal's reserved words fare against
 * declarations and lists. Joined and Spellings turn results into strings, so each test compares
 * one text instead of unordered vectors.
 */
#include "convert/project_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "convert/declarations.h"
#include "convert/dialect_words.h"
#include "convert/word_tables.h"

namespace {

// Each line ends in '\n', so a search for "...\n" pins the end of a listing line and a shorter
// line can't match a longer one.
std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines)
    joined += line + '\n';
  return joined;
}

// The words, ascending by their capitals.
std::string Spellings(const ProjectWords& words) {
  std::vector<ProjectWord> sorted = words.Words();
  // Words comes from a hash map in no order; sorting by capitals makes the expected text stable.
  std::ranges::sort(sorted, UpperLess, &ProjectWord::spelling);
  std::string joined;
  for (const ProjectWord& word : sorted)
    joined += word.spelling + (word.reserved ? "(reserved) " : " ");
  return joined;
}

TEST(WordList, TakesOneSpellingPerLineWithCommentsAndBlankLines) {
  ProjectWords words;
  // Traced: the byte order mark and the comment line go, "  MyUnit  \r" trims to MyUnit, the blank
  // line is skipped, "\tch # ..." gives ch, the second MyUnit is the same spelling, and "x" is
  // still read without a final line end.
  EXPECT_EQ(words.AddWordList("a.txt",
                              "\xEF\xBB\xBF# spellings of the project, after a byte order mark\n"
                              "  MyUnit  \r\n"
                              "\n"
                              "\tch # the register name is not ours\n"
                              "TextColor\n"
                              "_Hidden2\n"
                              "MyUnit\n"  // the same spelling again is no conflict
                              "x"),       // no line end
            std::nullopt);
  // By capitals: CH, MYUNIT, TEXTCOLOR, X, then _HIDDEN2, since '_' sorts after the capital
  // letters here.
  EXPECT_EQ(Spellings(words), "ch MyUnit TextColor x _Hidden2 ");
}

TEST(WordList, RefusesABadLineNamingTheListAndTheLine) {
  struct Case {
    std::string_view text, refusal;
  };
  const Case cases[] = {
      {"Good\nTwo Words\n", "a.txt:2: \"Two Words\" is not an identifier"},
      {"9Lives", "a.txt:1: \"9Lives\" is not an identifier"},
      {"Caf\xe9\n", "a.txt:1: \"Caf\\xE9\" is not an identifier"},
      {"semi;\n", "a.txt:1: \"semi;\" is not an identifier"},
      {"\n\nBEGIN\n", "a.txt:3: \"BEGIN\" is a reserved word"},
      {"Asm\n", "a.txt:1: \"Asm\" is a reserved word"},
      {"Foo\nbar\nFOO\n", "a.txt:3: \"FOO\" is spelled \"Foo\" at a.txt:1"},
  };
  for (const Case& c : cases) {
    ProjectWords words;
    EXPECT_EQ(words.AddWordList("a.txt", c.text), c.refusal) << c.text;
    // AddWords checks every line before storing any, so even the good first line of a refused list
    // leaves no word behind.
    EXPECT_EQ(Spellings(words), "") << "a refused list adds nothing";
  }
  ProjectWords words;
  // The limit is inclusive: exactly kLongestDeclaredName characters pass, one more is refused.
  EXPECT_EQ(words.AddWordList("long.txt", std::string(kLongestDeclaredName, 'w')), std::nullopt);
  EXPECT_NE(words.AddWordList("longer.txt", std::string(kLongestDeclaredName + 1, 'w')),
            std::nullopt);
}

TEST(WordList, RefusesASpellingThatAnEarlierListGivesAnotherWay) {
  ProjectWords words;
  ASSERT_EQ(words.AddWordList("first.txt", "Alpha\nBeta\n"), std::nullopt);
  // Both lists come from the command line, so the second may not respell ALPHA; Beta, spelled
  // alike, is no conflict.
  EXPECT_EQ(words.AddWordList("second.txt", "Beta\nALPHA\n"),
            "second.txt:2: \"ALPHA\" is spelled \"Alpha\" at first.txt:1");
}

TEST(ProjectWords, ListsOverDeclarationsOverTheDialectOverTheTable) {
  ProjectWords words;
  // The dialect goes first: AddDeclaration reads it to pass over reserved words.
  words.AddDialect(Dialect::Tp7);
  words.AddDeclaration("Text", "a.pas", 3);  // shadows the dialect's Text
  words.AddDeclaration("myName", "a.pas", 4);
  words.AddDeclaration("MYNAME", "b.pas", 1);
  words.AddDeclaration("MyName", "b.pas", 2);
  words.AddDeclaration("MYNAME", "b.pas", 9);   // a spelling seen before keeps its first place
  words.AddDeclaration("ch", "a.pas", 5);       // shadows the table's CH
  words.AddDeclaration("Writeln", "a.pas", 6);  // as the table spells it: no change
  words.AddDeclaration("Listed", "a.pas", 7);
  // Added last, the list still wins over the earlier declaration of Listed.
  ASSERT_EQ(words.AddWordList("w.txt", "LISTED\n"), std::nullopt);

  const std::vector<ProjectWord> all = words.Words();
  const auto find = [&all](std::string_view capitals) {
    for (const ProjectWord& word : all) {
      // FindWord over a one-element table gives 0 when the spelling matches `capitals` in any
      // letter case.
      if (FindWord(std::span<const std::string_view>(&capitals, 1), word.spelling) == 0) {
        return word;
      }
    }
    return ProjectWord{"(none)"};
  };
  EXPECT_EQ(find("TEXT").spelling, "Text");
  EXPECT_EQ(find("MYNAME").spelling, "myName");
  EXPECT_EQ(find("CH").spelling, "ch");
  EXPECT_EQ(find("LISTED").spelling, "LISTED");
  EXPECT_EQ(find("STRPAS").spelling, "StrPas");
  EXPECT_TRUE(find("INHERITED").reserved);
  EXPECT_EQ(find("INHERITED").spelling, "inherited");
  EXPECT_FALSE(find("TEXT").reserved);
  // Besides the dialect's words (Text only shadows one of them), four names are new: myName, ch,
  // Writeln and Listed.
  EXPECT_EQ(all.size(), kTp7Identifiers.size() + kTp7ReservedWords.size() + 4);

  const std::string listing = Joined(words.Listing());
  EXPECT_NE(listing.find("ch\ta.pas:5\n"), std::string::npos) << listing;
  // The other spellings follow in the order first declared, each at its first place; MYNAME at
  // b.pas:9 adds nothing.
  EXPECT_NE(listing.find("myName\ta.pas:4\talso MYNAME at b.pas:1\talso MyName at b.pas:2\n"),
            std::string::npos)
      << listing;
  // Listed lost to the list, so its declaration shows as an "also" after the list's place.
  EXPECT_NE(listing.find("LISTED\tw.txt:1\talso Listed at a.pas:7\n"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("StrPas\tdialect tp7\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Text\ta.pas:3\n"), std::string::npos) << listing;
  // Writeln is declared as the built-in table spells it and has no other spelling, so the listing
  // leaves it out.
  EXPECT_EQ(listing.find("Writeln"), std::string::npos) << "no change, not listed";
  EXPECT_LT(listing.find("ch\t"), listing.find("LISTED\t")) << "ascending by capitals";
}

TEST(ProjectWords, NamesTheOriginOfTheSpellingItChose) {
  ProjectWords words;
  words.AddDialect(Dialect::Tp7);
  words.AddDeclaration("Listed", "a.pas", 7);
  words.AddDeclaration("myName", "a.pas", 4);
  words.AddDeclaration("MYNAME", "b.pas", 1);
  ASSERT_EQ(words.AddWordList("w.txt", "\nLISTED\n"), std::nullopt);
  using Kind = SpellingOrigin::Kind;
  const struct {
    std::string_view word;
    std::optional<Kind> kind;
    std::string_view place;
    bool reserved;
  } cases[] = {
      {"listed", Kind::WordList, "w.txt:2", false},     // the list wins over the declaration
      {"MyName", Kind::Declaration, "a.pas:4", false},  // the first declaration
      {"strpas", Kind::Dialect, "dialect tp7", false},
      {"INHERITED", Kind::Dialect, "dialect tp7", true},
      {"Writeln", std::nullopt, "", false},  // the built-in table's, no project word
  };
  for (const auto& c : cases) {
    const std::optional<SpellingOrigin> origin = words.OriginOf(c.word);
    ASSERT_EQ(origin.has_value(), c.kind.has_value()) << c.word;
    if (!origin) continue;
    EXPECT_EQ(origin->kind, *c.kind) << c.word;
    EXPECT_EQ(origin->place, c.place) << c.word;
    EXPECT_EQ(origin->reserved, c.reserved) << c.word;
  }
}

TEST(ProjectWords, AListMakesADialectsReservedWordANameADeclarationNever) {
  ProjectWords words;
  words.AddDialect(Dialect::Fpc);
  // What the declaration reader takes for names in today's code (`Property X: Integer` in a
  // class reads as a field) is no name where the dialect reserves it.
  words.AddDeclaration("Property", "a.pas", 2);
  words.AddDeclaration("Try", "a.pas", 3);
  words.AddDeclaration("Gadget", "a.pas", 4);
  // Listing a word makes it a plain name, whatever the dialect says of it.
  ASSERT_EQ(words.AddWordList("w.txt", "Self\n"), std::nullopt);
  const auto find = [](const std::vector<ProjectWord>& all, std::string_view capitals) {
    for (const ProjectWord& word : all) {
      if (FindWord(std::span<const std::string_view>(&capitals, 1), word.spelling) == 0) {
        return word;
      }
    }
    return ProjectWord{"(none)"};
  };
  const std::vector<ProjectWord> all = words.Words();
  for (const auto& [capitals, spelling, reserved, objectPascalOnly] :
       std::vector<std::tuple<std::string_view, std::string_view, bool, bool>>{
           {"TRY", "try", true, true},
           {"PROPERTY", "property", true, true},
           {"GADGET", "Gadget", false, false},
           {"SELF", "Self", false, false},
           {"CLASS", "class", true, true},
           {"BEGIN", "begin", true, false},
           {"REAL", "Real", false, false},
           {"TEXTCOLOR", "(none)", false, false},
       }) {
    const ProjectWord word = find(all, capitals);
    EXPECT_EQ(word.spelling, spelling) << capitals;
    EXPECT_EQ(word.reserved, reserved) << capitals;
    EXPECT_EQ(word.objectPascalOnly, objectPascalOnly) << capitals;
  }
  // Without the dialect's own words, for an engine that knows them itself.
  const std::vector<ProjectWord> own = words.Words(/*withDialect=*/false);
  // Only the declared Gadget and the listed Self are the run's own; every other entry is the
  // dialect's alone.
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(find(own, "GADGET").spelling, "Gadget");
  EXPECT_EQ(find(own, "SELF").spelling, "Self");
  const std::string listing = Joined(words.Listing());
  EXPECT_NE(listing.find("class\tdialect fpc\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Real\tdialect fpc\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Gadget\ta.pas:4\n"), std::string::npos) << listing;
  // The dropped declaration leaves no trace: no line shows the spelling "Property".
  EXPECT_EQ(listing.find("Property\t"), std::string::npos) << listing;
}

TEST(Tp7Dialect, ItsIdentifiersAreNamesAndItsReservedWordsKeywordsForTheReader) {
  // Order, duplicates and clashes with the built-in table are proved at compile time; what the
  // declaration reader makes of the words is not.
  for (const std::string_view word : kTp7Identifiers) {
    // A Tp7 identifier must not be a reader keyword, or a word list naming it would be refused as
    // reserved.
    EXPECT_FALSE(IsReaderKeyword(word)) << word;
    EXPECT_TRUE(std::ranges::all_of(word, [](char c) { return IsWordChar(c); })) << word;
  }
  // The reserved words must all be reader keywords, so the declaration reader never takes them for
  // names.
  for (const std::string_view word : kTp7ReservedWords)
    EXPECT_TRUE(IsReaderKeyword(word)) << word;
}

}  // namespace
