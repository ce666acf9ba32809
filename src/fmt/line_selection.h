// The lines of a file whose words may change: --lines A:B, or the lines that git sees changed
// (--changed). A conversion changes letters in place, so the original and its conversion have
// the same length and line i of one is line i of the other; keeping the changes of some lines
// only is a merge of the two texts, line by line, as they stream by. A word never spans lines, so
// a word changes exactly when it starts on a chosen line.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// The lines from `first` to `last`, counted from 1, both included.
struct LineRange {
  std::size_t first = 1;
  std::size_t last = std::numeric_limits<std::size_t>::max();
};

/// Reads "A:B" (1 <= A <= B); none for anything else.
std::optional<LineRange> ParseLineRange(std::string_view text);

/// A set of lines, as sorted ranges that neither overlap nor touch.
class LineSelection {
 public:
  LineSelection() = default;
  explicit LineSelection(std::vector<LineRange> ranges);

  /// Every line.
  static LineSelection All() { return LineSelection({LineRange{}}); }

  /// Whether line `line` (from 1) is chosen.
  bool Contains(std::size_t line) const;
  /// Whether no line is chosen.
  bool Empty() const { return ranges_.empty(); }

 private:
  std::vector<LineRange> ranges_;
};

/// The chosen lines of each file of a run, by its path as the run names it.
struct FileLines {
  std::unordered_map<std::string, LineSelection> byPath;

  /// The lines of `path`; none (an empty selection) for a file not listed.
  const LineSelection& Of(const std::string& path) const;
};

/// What takes the pieces of a conversion: the original bytes and their conversion, of the same
/// length; returns false to stop (as input_conversion.h's ConvertedPiece).
using LinePiece = std::function<bool(std::string_view original, std::string_view converted)>;

/// Wraps `take` so that it receives the conversion of the chosen lines and the original bytes of
/// all others, in pieces of the same lengths as before. The result is for one input.
LinePiece KeepLines(const LineSelection& lines, LinePiece take);
