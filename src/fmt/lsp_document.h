// The text of a document the language server holds, and the positions of the protocol in it:
// lines end at "\n", "\r\n" or "\r", and a position's character counts UTF-16 code units, as the
// protocol says (a character beyond the first plane counts two). The text is kept as the UTF-8
// the client sent; a byte that is no part of a well-formed sequence counts one unit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "os/utf8.h"

/// A place in a document: a line and a character in it, both from 0.
struct TextPosition {
  std::size_t line = 0;
  std::size_t character = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

/// Maps offsets of a text to positions and back.
class PositionMap {
 public:
  explicit PositionMap(std::string_view text);

  /// The position of the byte at `offset` (at most the text's size).
  TextPosition PositionOf(std::size_t offset) const;

  /// The positions of the ascending `offsets`, in one pass over the lines they are on.
  std::vector<TextPosition> PositionsOf(const std::vector<std::size_t>& offsets) const;

  /// The offset of `position`; a line past the last is the end of the text, a character past
  /// its line's end is that end, and one inside a character is that character's start.
  std::size_t OffsetOf(TextPosition position) const;

 private:
  // The offset where the line's text ends, before its line end.
  std::size_t LineEnd(std::size_t line) const;

  std::string_view text_;
  std::vector<std::size_t> lineStarts_;
};

/// Replaces the text between `start` and `end` of `text` with `replacement`, as a change of the
/// protocol does (the two swapped when `end` comes first).
void ReplaceRange(std::string& text, TextPosition start, TextPosition end,
                  std::string_view replacement);
