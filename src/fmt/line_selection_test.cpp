// The line ranges as --lines reads them, and the merge that keeps the conversion of the chosen
// lines only, wherever the pieces of the conversion end.
#include "fmt/line_selection.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Each case pairs a text with its expected range, or with none. Zero, a reversed pair, a missing
// side, a trailing letter, a sign and a number beyond size_t must all be refused.
TEST(LineRange, ReadsTwoLineNumbersFromOneInOrder) {
  const struct {
    std::string_view text;
    std::optional<std::pair<std::size_t, std::size_t>> range;
  } cases[] = {
      {"3:7", {{3, 7}}},
      {"1:1", {{1, 1}}},
      {"0:4", {}},
      {"5:4", {}},
      {"4", {}},
      {"4:", {}},
      {":4", {}},
      {"a:b", {}},
      {"3:7x", {}},
      {"-1:2", {}},
      {"2:99999999999999999999999", {}},  // beyond any line number
  };
  for (const auto& c : cases) {
    const std::optional<LineRange> range = ParseLineRange(c.text);
    // Presence is compared first with ASSERT so that `*c.range` is read only when both sides hold
    // a range.
    ASSERT_EQ(range.has_value(), c.range.has_value()) << c.text;
    if (range) {
      EXPECT_EQ(std::pair(range->first, range->last), *c.range) << c.text;
    }
  }
}

TEST(LineSelection, JoinsRangesThatOverlapOrTouch) {
  const LineSelection lines({{10, 12}, {2, 3}, {4, 4}, {11, 20}, {30, 30}});
  std::string chosen;
  for (std::size_t line = 1; line <= 31; ++line)
    chosen += lines.Contains(line) ? '#' : '.';
  EXPECT_EQ(chosen, ".###.....###########.........#.");
  EXPECT_TRUE(LineSelection().Empty());
  EXPECT_TRUE(LineSelection::All().Contains(std::numeric_limits<std::size_t>::max()));
  // A range reaching the largest line swallows the later {7,9} without `last + 1` overflowing.
  const LineSelection toTheEnd({{5, std::numeric_limits<std::size_t>::max()}, {7, 9}});
  EXPECT_FALSE(toTheEnd.Contains(4));
  EXPECT_TRUE(toTheEnd.Contains(1000));
}

TEST(KeepLines, KeepsTheConversionOfTheChosenLinesWhereverThePiecesEnd) {
  const std::string original = "AAA\nBBB\r\nCCC\n\nEEE";
  const std::string converted = "aaa\nbbb\r\nccc\n\neee";
  const LineSelection lines({{2, 3}, {5, 5}});
  const std::string expected = "AAA\nbbb\r\nccc\n\neee";
  // Every piece size from 1 to the whole text, so pieces end mid-line, right after '\n' and
  // between '\r' and '\n'.
  for (std::size_t piece = 1; piece <= original.size(); ++piece) {
    std::string merged, seen;
    // A new KeepLines for each size, because its line count is for one input.
    const LinePiece keep = KeepLines(lines, [&](std::string_view before, std::string_view after) {
      EXPECT_EQ(before.size(), after.size());
      seen += before;
      merged += after;
      return true;
    });
    for (std::size_t at = 0; at < original.size(); at += piece)
      keep(std::string_view(original).substr(at, piece),
           std::string_view(converted).substr(at, piece));
    EXPECT_EQ(merged, expected) << "pieces of " << piece;
    EXPECT_EQ(seen, original) << "pieces of " << piece;
  }
}

}  // namespace
