// The protocol's positions in UTF-8 text: line ends of three kinds, characters counted in UTF-16
// units, and bytes that are no part of a well-formed sequence.
#include "fmt/lsp_document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8SequenceLength, TakesWellFormedSequencesOnly) {
  const struct {
    std::string_view bytes;
    std::size_t length;
  } cases[] = {
      {"a", 1},
      {"\xc3\xa9", 2},
      {"\xe2\x82\xac", 3},
      {"\xf0\x9f\x98\x80", 4},
      {"\xc3", 1},              // cut short
      {"\xc0\xaf", 1},          // overlong
      {"\xe0\x80\xaf", 1},      // overlong
      {"\xed\xa0\x80", 1},      // a surrogate
      {"\xf4\x90\x80\x80", 1},  // beyond U+10FFFF
      {"\x80", 1},
      {"\xe9t", 1},  // Latin-1
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8SequenceLength(c.bytes, 0), c.length) << c.bytes;
}

TEST(PositionMap, MapsOffsetsAndPositionsBothWays) {
  // Lines: "a\xc3\xa9b" (LF), "\xf0\x9f\x98\x80x" (CRLF), "" (CR), "\xe9z" (end).
  const std::string text =
      "a\xc3\xa9"
      "b\n\xf0\x9f\x98\x80x\r\n\r\xe9z";
  const PositionMap map(text);
  const struct {
    std::size_t offset;
    TextPosition position;
  } cases[] = {
      {0, {0, 0}},  {1, {0, 1}},  {3, {0, 2}},  {4, {0, 3}},  {5, {1, 0}},  {9, {1, 2}},
      {10, {1, 3}}, {12, {2, 0}}, {13, {3, 0}}, {14, {3, 1}}, {15, {3, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map.PositionOf(c.offset), c.position) << c.offset;
    EXPECT_EQ(map.OffsetOf(c.position), c.offset) << c.offset;
  }
  std::vector<std::size_t> offsets;
  std::vector<TextPosition> positions;
  for (const auto& c : cases) {
    offsets.push_back(c.offset);
    positions.push_back(c.position);
  }
  EXPECT_EQ(map.PositionsOf(offsets), positions);
  // Past a line's end, past the last line, and inside a surrogate pair.
  EXPECT_EQ(map.OffsetOf({0, 99}), 4u);
  EXPECT_EQ(map.OffsetOf({1, 99}), 10u);
  EXPECT_EQ(map.OffsetOf({9, 0}), text.size());
  EXPECT_EQ(map.OffsetOf({1, 1}), 5u);
}

TEST(ReplaceRange, ReplacesBetweenTwoPositions) {
  std::string text =
      "ab\r\ncd\xf0\x9f\x98\x80"
      "e";
  ReplaceRange(text, {0, 1}, {1, 4}, "X");
  EXPECT_EQ(text, "aXe");
  ReplaceRange(text, {0, 2}, {0, 1}, "");  // reversed
  EXPECT_EQ(text, "ae");
  ReplaceRange(text, {5, 0}, {5, 0}, "!");
  EXPECT_EQ(text, "ae!");
}

}  // namespace
