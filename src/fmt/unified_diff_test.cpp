// The diff as the conversion feeds it: pieces of any size, lines cut anywhere between them, give
// the one diff that the whole text gives; and how it looks on a terminal.
#include "fmt/unified_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The diff of `original` against `converted` (the same length), fed `piece` bytes at a time.
std::string DiffInPieces(std::string_view original, std::string_view converted, std::size_t piece,
                         DiffLook look = {}) {
  UnifiedDiff diff("dir/f.pas", look);
  for (std::size_t at = 0; at < original.size(); at += piece)
    diff.Add(original.substr(at, piece), converted.substr(at, piece));
  return diff.Finish();
}

TEST(UnifiedDiff, GivesTheSameDiffWhereverThePiecesEnd) {
  std::string original, converted;
  for (int i = 0; i < 40; ++i) {
    const bool changes = i % 9 == 4 || i == 39;
    std::string line = "q";
    line += std::to_string(i);
    if (i % 3 == 1) line += " a longer line of text";
    original += (changes ? "BEGIN " : "begin ") + line + (i == 39 ? "" : "\r\n");
    converted += "begin " + line + (i == 39 ? "" : "\r\n");
  }
  const std::string whole = DiffInPieces(original, converted, original.size());
  EXPECT_TRUE(whole.starts_with("--- a/dir/f.pas\t\n+++ b/dir/f.pas\t\n@@ -2,7 +2,7 @@\n"))
      << whole;
  EXPECT_TRUE(
      whole.ends_with("-BEGIN q39\n\\ No newline at end of file\n"
                      "+begin q39\n\\ No newline at end of file\n"))
      << whole;
  for (std::size_t piece : {1, 2, 5, 17, 64, 1000})
    EXPECT_EQ(DiffInPieces(original, converted, piece), whole) << "pieces of " << piece;
  EXPECT_EQ(DiffInPieces(original, original, 7), "");
  EXPECT_EQ(DiffInPieces("", "", 1), "");
}

TEST(UnifiedDiff, OnATerminalShowsColoursAndGlyphsAndHidesTheCarriageReturn) {
  const std::string shown = DiffInPieces("BEGIN\x01\xe9\r\n", "begin\x01\xe9\r\n", 3,
                                         {.colours = true, .terminal = true});
  EXPECT_EQ(shown,
            "\x1b[0;31m--- a/dir/f.pas\t\x1b[0m\n\x1b[0;32m+++ b/dir/f.pas\t\x1b[0m\n"
            "\x1b[0;36m@@ -1 +1 @@\x1b[0m\n"
            "\x1b[0;31m-BEGIN\u263a\u0398\x1b[0m\n\x1b[0;32m+begin\u263a\u0398\x1b[0m\n");
}

TEST(UnifiedDiff, OnATerminalShowsUtf8AsItIsAndEscapesWhatATerminalWouldObey) {
  const struct {
    std::string_view line, shown;
  } cases[] = {
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"caf\xe9", "caf\u0398"},  // Latin-1: not UTF-8
      {"\xc2\x9b"
       "31m",
       "\u252c\u00a2"
       "31m"},  // the C1 control CSI
      {"a\xe2\x80\xae"
       "b",
       "a\u0393\u00c7\u00abb"},  // a mark that reverses the text after it
      {"\xc3", "\u251c"},        // a sequence cut short
      {"\x1b[2J", "\u2190[2J"},
  };
  for (const auto& c : cases) {
    const std::string original = "BEGIN " + std::string(c.line) + "\n";
    std::string converted = original;
    converted.replace(0, 5, "begin");
    const std::string shown = DiffInPieces(original, converted, 2, {.terminal = true});
    EXPECT_NE(shown.find("-BEGIN " + std::string(c.shown) + "\n"), std::string::npos) << shown;
  }
}

}  // namespace
