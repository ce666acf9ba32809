#include "convert/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "convert/reference_scanner.h"
#include "convert/word_tables.h"
#include "memory_conversion.h"
#include "pascal_text.h"
#include "same_text.h"
#include "text_regions.h"

namespace {

// Checks `input` against `expected` through both scanners and in several block sizes, and that
// converting `expected` again changes nothing.
void ExpectConversion(std::string_view input, std::string_view expected, std::string_view options) {
  const CaseOptions run = CaseOptionsFromLetters(options);
  SCOPED_TRACE(testing::Message() << "input \"" << input << "\" options " << options);
  EXPECT_EQ(ConvertByCharacters(input, run), expected);
  for (std::size_t blockSize : {std::size_t{18}, std::size_t{23}, kBlockSize}) {
    EXPECT_EQ(ConvertInMemory(input, run, blockSize), expected) << "blocks of " << blockSize;
  }
  EXPECT_EQ(ConvertInMemory(expected, run), expected) << "not stable";
}

TEST(Scanner, ConvertsWordsOutsideStringsAndBraceComments) {
  struct Case {
    std::string_view input, expected, options = "";
  };
  const Case cases[] = {
      {"PROGRAM Test; BEGIN WRITELN('Hello World'); END.",
       "program Test; begin Writeln('Hello World'); end."},
      {"{ BEGIN } 'BEGIN' (* BEGIN *)", "{ BEGIN } 'BEGIN' (* begin *)"},
      {"s := '{'; BEGIN", "s := '{'; begin"},
      {"{ don't } BEGIN", "{ don't } begin"},
      {"'It''s BEGIN' BEGIN", "'It''s BEGIN' begin"},
      {"x1 := Y2;", "x1 := y2;"},
      {"ARCTAN arctan ArcTan", "ArcTan ArcTan ArcTan"},
      {"Write_Ln writeln_ _writeln", "Write_Ln writeln_ _writeln"},
      {"123 BEGIN1 1begin", "123 BEGIN1 1begin"},
      {"a:=b{c}d'e'f", "a:=b{c}d'e'f"},
      {"y := x", "Y := X"},
      {"END", "end"},
      {"x", "X"},
      {"", ""},
      {"CRLF\r\nLF\nCR\r", "CRLF\r\nLF\nCR\r"},
      {"\xe9"
       "begin\xff"
       "END\x01",
       "\xe9"
       "begin\xff"
       "end\x01"},
      {"} BEGIN { BEGIN", "} begin { BEGIN"},
      {"Begin textcolor myVar 123", "BEGIN TextColor myVar 123", "U"},
      {"Begin textcolor myVar 123", "begin Textcolor MyVar 123", "F"},
      {"Begin textcolor myVar", "Begin Textcolor MyVar", "FR"},
      {"Begin textcolor myVar", "BEGIN Textcolor MyVar", "FU"},
      {"Begin textcolor myVar", "BEGIN Textcolor MyVar", "FRU"},
      {"Begin textcolor myVar", "begin TextColor myVar", "R"},
      {"{ Begin } 'myVar' myVar", "{ Begin } 'myVar' MyVar", "F"},
  };
  for (const Case& c : cases)
    ExpectConversion(c.input, c.expected, c.options);
}

// A (* *) comment opens at "(*" in code and closes at the next "*)" whose star is not the
// opener's. Its words are converted; a quote or a brace in it is text.
TEST(Scanner, TakesQuotesAndBracesInStarCommentsAsText) {
  struct Case {
    std::string_view input, expected;
  };
  const Case cases[] = {
      {"(* it's BEGIN *) WRITELN('Enter Input', X)", "(* it's begin *) Writeln('Enter Input', X)"},
      {"(* Euler's *) c := ['Y','y']", "(* Euler's *) c := ['Y','y']"},
      {"(* { *) BEGIN { END }", "(* { *) begin { END }"},
      {"(* } *) BEGIN", "(* } *) begin"},
      {"(*) BEGIN 'q *) END 'y'", "(*) begin 'q *) end 'y'"},
      {"(**) 'BEGIN' END", "(**) 'BEGIN' end"},
      {"(*** BEGIN ***) 'END'", "(*** begin ***) 'END'"},
      {"(* (* *) 'BEGIN' *) END", "(* (* *) 'BEGIN' *) end"},
      {"(* (*) 'BEGIN'", "(* (*) 'BEGIN'"},
      {"( *BEGIN* ) 'END'", "( *begin* ) 'END'"},
      {"'(*' BEGIN '*)' END", "'(*' begin '*)' end"},
      {"{ (* } BEGIN *) 'END'", "{ (* } begin *) 'END'"},
      {"((* ' *)) END", "((* ' *)) end"},
      {"(* BEGIN 'END", "(* begin 'end"},
      {"(*\r\nit's\r\n*)\r\n'BEGIN'", "(*\r\nit's\r\n*)\r\n'BEGIN'"},
  };
  for (const Case& c : cases)
    ExpectConversion(c.input, c.expected, "");
  // The pairs "(*" and "*)" cut by a block end, in every place.
  for (std::size_t spaces = 0; spaces < 48; ++spaces) {
    const std::string lead(spaces, ' ');
    ExpectConversion(lead + "(*)it's(*)'BEGIN';(**)'END'", lead + "(*)it's(*)'BEGIN';(**)'END'",
                     "");
    ExpectConversion(lead + "(*it's*)BEGIN'END'", lead + "(*it's*)begin'END'", "");
  }
}

TEST(Scanner, EndsTheInputBeforeCtrlZ) {
  ExpectConversion(
      "BEGIN\x1a"
      "END",
      "begin", "");
  ExpectConversion(
      "\x1a"
      "BEGIN",
      "", "");
  ExpectConversion("BEG\x1aIN", "BEG", "");
  const std::string late = std::string(20000, ' ') + "BEGIN\x1a" + "END";
  ExpectConversion(late, std::string(20000, ' ') + "begin", "");
}

TEST(Scanner, TreatsWordsOfAnyLengthWhole) {
  const std::string word(300, 'w');
  std::string capitalised = word;
  capitalised[0] = 'W';
  ExpectConversion(word + " BEGIN", word + " begin", "");
  ExpectConversion(word + " BEGIN", capitalised + " begin", "F");
  ExpectConversion("'" + word + "' " + word, "'" + word + "' " + capitalised, "F");
  // A known word that a longer word begins with stays unknown across every block boundary.
  const std::string beginsKnown = "writeln" + std::string(40000, 'x');
  ExpectConversion(beginsKnown, beginsKnown, "");
  std::string capitalisedKnown = beginsKnown + " Y";
  capitalisedKnown[0] = 'W';
  ExpectConversion(beginsKnown + " y", capitalisedKnown, "F");
  // Known words right at a boundary, held back and completed by the next block.
  for (std::size_t spaces = 0; spaces < 40; ++spaces) {
    ExpectConversion(std::string(spaces, ' ') + "getdefaultpalette;writeln",
                     std::string(spaces, ' ') + "GetDefaultPalette;Writeln", "");
  }
}

// The scanner reports the recognised words for the echo to highlight: under -F every word outside
// strings and brace comments, known or not, and a long word cut by block ends as one.
TEST(Scanner, ReportsWhereTheRecognisedWordsStand) {
  struct Case {
    std::string_view input, options;
    std::vector<std::uint32_t> recognised;
  };
  const std::string longWord = "x" + std::string(70, 'q') + " end";
  const Case cases[] = {
      {"BEGIN x := 'BEGIN';\r\nmyVar\n", "", {0, 5, 6, 7}},
      {"BEGIN x := 'BEGIN';\r\nmyVar\n", "F", {0, 5, 6, 7, 21, 26}},
      {"{ begin } 12 writeln", "", {13, 20}},
      {"{ begin } 12 writeln", "F", {10, 12, 13, 20}},
      {"(* it's end *) 'begin'", "", {8, 11}},
      {longWord, "F", {0, 71, 72, 75}},
      {longWord, "", {72, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\" options " << c.options);
    const CaseOptions options = CaseOptionsFromLetters(c.options);
    std::vector<std::uint32_t> byCharacters;
    ConvertByCharacters(c.input, options, nullptr, &byCharacters);
    EXPECT_EQ(byCharacters, c.recognised);
    for (std::size_t blockSize : {std::size_t{18}, std::size_t{23}, kBlockSize}) {
      std::vector<std::uint32_t> byBlocks;
      ConvertInMemory(c.input, options, blockSize, BestVectorLevel(), nullptr, &byBlocks);
      EXPECT_EQ(byBlocks, c.recognised) << "blocks of " << blockSize;
    }
  }
}

// The block scanner against the character-at-a-time one: same output, same recognised words, on
// generated text of every mix, under every option set, with block sizes that put boundaries
// everywhere, at every vector level the processor runs (taken in turn, so that each meets every
// block size), with and without project words (some of the generator's names, some longer than any
// entry).
TEST(Scanner, BlockScannerEqualsCharacterScanner) {
  const std::vector<VectorLevel> levels = RunnableVectorLevels();
  const ProjectLookup someProjectWords({{"MyVar"},
                                        {"COUNTER1"},
                                        {"i"},
                                        {"TextColour"},
                                        {"ch"},
                                        {"asm", true},
                                        {std::string(25, 'q')},
                                        {std::string(41, 'q')}});
  std::uint64_t seed = 1;
  for (const ProjectLookup* projectWords : {(const ProjectLookup*)nullptr, &someProjectWords})
    for (PascalMix mix : {PascalMix::Varied, PascalMix::Hostile, PascalMix::RealLike}) {
      for (std::string_view options : {"", "U", "F", "FR", "FU", "FRU", "R", "-"}) {
        for (std::size_t blockSize :
             {std::size_t{18}, std::size_t{41}, std::size_t{1000}, kBlockSize}) {
          std::string input = GeneratePascalText(60000, ++seed, mix);
          if (seed % 3 == 0) input[seed % input.size()] = '\x1a';
          const CaseOptions run = CaseOptionsFromLetters(options);
          const bool recording = options != "-";  // the scanner records words only when asked
          const VectorLevel level = levels[(seed + seed / levels.size()) % levels.size()];
          SCOPED_TRACE(testing::Message() << "seed " << seed << " options " << options << " blocks "
                                          << blockSize << " level " << static_cast<int>(level)
                                          << (projectWords ? " with project words" : ""));
          std::vector<std::uint32_t> expectedWords, words;
          const std::string expected =
              ConvertByCharacters(input, run, projectWords, recording ? &expectedWords : nullptr);
          ASSERT_TRUE(SameText(ConvertInMemory(input, run, blockSize, level, projectWords,
                                               recording ? &words : nullptr),
                               expected));
          ASSERT_EQ(words, expectedWords);
        }
      }
    }
}

// Whatever the input: only the ASCII letter case of words outside strings and brace comments
// (as the regions found by searching place them) changes, nothing after a Ctrl-Z is kept, and a
// second conversion changes nothing.
TEST(Scanner, ChangesOnlyLetterCaseAndIsStable) {
  std::uint64_t seed = 100;
  for (bool hostile : {false, true}) {
    for (std::string_view options : {"", "U", "F", "FRU"}) {
      const std::string input = GeneratePascalText(100000, ++seed, hostile);
      const CaseOptions run = CaseOptionsFromLetters(options);
      const std::string output = ConvertInMemory(input, run);
      ASSERT_EQ(output.size(), input.size());
      const std::vector<Region> regions = RegionsOf(input);
      for (std::size_t i = 0; i < input.size(); ++i) {
        const char in = input[i], out = output[i];
        if (in != out) {
          ASSERT_TRUE(IsWordChar(in) && UpperAscii(in) == UpperAscii(out)) << "at " << i;
          ASSERT_TRUE(WordsConverted(regions[i])) << "changed inside quotes at " << i;
        }
      }
      ASSERT_EQ(ConvertInMemory(output, run), output) << "options " << options;
    }
  }
}

// A conversion is a value: several at once, each on a thread of its own, give what each gives
// alone.
TEST(Scanner, ConversionsRunAtOnceOnSeveralThreads) {
  constexpr std::size_t kThreads = 4;
  std::vector<std::string> inputs, expected, outputs(kThreads);
  std::vector<CaseOptions> options;
  for (std::size_t i = 0; i < kThreads; ++i) {
    inputs.push_back(GeneratePascalText(300000, 500 + i));
    options.push_back(CaseOptionsFromLetters(i % 2 == 0 ? "U" : "FR"));
    expected.push_back(ConvertByCharacters(inputs[i], options[i]));
  }
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kThreads; ++i) {
    threads.emplace_back(
        [&, i] { outputs[i] = ConvertInMemory(inputs[i], options[i], 41 + 977 * i); });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (std::size_t i = 0; i < kThreads; ++i)
    EXPECT_TRUE(SameText(outputs[i], expected[i])) << "thread " << i;
}

}  // namespace
