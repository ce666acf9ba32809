// This file implements the positions of the protocol over UTF-8 text.
#include "fmt/lsp_document.h"

#include <algorithm>
#include <iterator>
#include <utility>

// Records the offset of each line's first byte. "\r\n" is skipped as one end: "a\r\nb\rc" gives
// starts 0, 3, 5. A text ending in a line end gets a last, empty line starting at its size.
PositionMap::PositionMap(std::string_view text) : text_(text) {
  lineStarts_.push_back(0);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (text[at] == '\n' || text[at] == '\r') lineStarts_.push_back(at + 1);
  }
}

std::size_t PositionMap::LineEnd(std::size_t line) const {
  // The last line runs to the end of the text. The earlier lines end one byte before the next
  // start, less one more when that byte is the '\n' of "\r\n".
  if (line + 1 >= lineStarts_.size()) return text_.size();
  std::size_t end = lineStarts_[line + 1] - 1;
  if (text_[end] == '\n' && end > lineStarts_[line] && text_[end - 1] == '\r') --end;
  return end;
}

TextPosition PositionMap::PositionOf(std::size_t offset) const {
  return PositionsOf({offset}).front();
}

std::vector<TextPosition> PositionMap::PositionsOf(const std::vector<std::size_t>& offsets) const {
  std::vector<TextPosition> positions;
  positions.reserve(offsets.size());
  // The first line is set to lineStarts_.size(), which no offset can have, so the first offset
  // always starts a fresh count. A later offset on the same line, not before `at`, goes on from
  // the running count.
  std::size_t line = lineStarts_.size(), at = 0, character = 0;  // the count so far
  for (std::size_t offset : offsets) {
    offset = std::min(offset, text_.size());
    // The last line start not above the offset. lineStarts_[0] is 0, so the subtraction never goes
    // below zero.
    const auto after = std::ranges::upper_bound(lineStarts_, offset);
    const std::size_t offsetLine =
        static_cast<std::size_t>(std::distance(lineStarts_.begin(), after)) - 1;
    if (offsetLine != line || offset < at) {
      line = offsetLine;
      at = lineStarts_[line];
      character = 0;
    }
    while (at < offset) {
      const std::size_t length = Utf8SequenceLength(text_, at);
      // A 4-byte sequence lies beyond the first plane and counts two UTF-16 units. Any other
      // length, including 1 for a byte outside a well-formed sequence, counts one.
      character += length == 4 ? 2 : 1;
      at += length;
    }
    positions.push_back({line, character});
  }
  return positions;
}

std::size_t PositionMap::OffsetOf(TextPosition position) const {
  if (position.line >= lineStarts_.size()) return text_.size();
  const std::size_t end = LineEnd(position.line);
  std::size_t at = lineStarts_[position.line];
  for (std::size_t character = 0; at < end;) {
    const std::size_t length = Utf8SequenceLength(text_, at);
    character += length == 4 ? 2 : 1;
    // Stops before a character that would pass the asked count. Position {1,1} falls inside a
    // 4-byte character (2 units), so it maps to that character's start.
    if (character > position.character) break;
    at += length;
  }
  return std::min(at, end);
}

void ReplaceRange(std::string& text, TextPosition start, TextPosition end,
                  std::string_view replacement) {
  // Both offsets are taken from the text before it changes, and the map is not used after the
  // replace.
  const PositionMap map(text);
  std::size_t from = map.OffsetOf(start), to = map.OffsetOf(end);
  if (to < from) std::swap(from, to);
  text.replace(from, to - from, replacement);
}
