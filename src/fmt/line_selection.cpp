// This file implements the line ranges and the merge of an original with its conversion.
#include "fmt/line_selection.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// Accepts only plain decimal digits that fill the whole text. A sign, a space, trailing letters or
// a value too large for size_t makes from_chars fail or stop early, and zero is refused because
// lines count from 1.
std::optional<std::size_t> ParseLineNumber(std::string_view text) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number == 0) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

// Splits at the first colon, so "3:7" gives {3, 7}. "3:4:5" leaves "4:5" for the second number,
// which fails. A reversed pair such as "5:4" is refused instead of being swapped.
std::optional<LineRange> ParseLineRange(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<std::size_t> first = ParseLineNumber(text.substr(0, colon));
  const std::optional<std::size_t> last = ParseLineNumber(text.substr(colon + 1));
  if (!first || !last || *first > *last) return std::nullopt;
  return LineRange{*first, *last};
}

LineSelection::LineSelection(std::vector<LineRange> ranges) {
  // With the ranges sorted by start, one pass can merge them, because each range only needs
  // comparing with the last one kept.
  std::ranges::sort(ranges, {}, &LineRange::first);
  constexpr std::size_t kEnd = std::numeric_limits<std::size_t>::max();
  // Testing for kEnd first keeps `last + 1` from wrapping to 0 when the kept range already runs to
  // the largest line. For example, {2,3} then {4,4}: 4 <= 3 + 1, so they join as {2,4}.
  for (const LineRange& range : ranges) {
    // A range that overlaps or touches the one before joins it.
    if (!ranges_.empty() &&
        (ranges_.back().last == kEnd || range.first <= ranges_.back().last + 1)) {
      // The max keeps a range that lies inside the previous one from shortening it: {10,20} then
      // {11,15} stays {10,20}, and {5,kEnd} then {7,9} stays {5,kEnd}.
      ranges_.back().last = std::max(ranges_.back().last, range.last);
    } else {
      ranges_.push_back(range);
    }
  }
}

bool LineSelection::Contains(std::size_t line) const {
  const auto after = std::ranges::upper_bound(ranges_, line, {}, &LineRange::first);
  return after != ranges_.begin() && line <= std::prev(after)->last;
}

const LineSelection& FileLines::Of(const std::string& path) const {
  // A function-local static, so that a reference can be returned for an unlisted path and stay
  // valid for the rest of the program.
  static const LineSelection kNone;
  const auto found = byPath.find(path);
  return found == byPath.end() ? kNone : found->second;
}

LinePiece KeepLines(const LineSelection& lines, LinePiece take) {
  struct State {
    std::size_t line = 1;
    bool chosen = false;
    std::string merged;
  };
  // The state is shared because std::function copies its callable, and every copy must advance the
  // same line count. The chosen flag carries across calls because a piece may end in the middle of
  // a line. `lines` is captured by reference and must outlive the returned function.
  auto state = std::make_shared<State>();
  state->chosen = lines.Contains(1);
  return [&lines, take = std::move(take), state](std::string_view original,
                                                 std::string_view converted) {
    std::string& merged = state->merged;
    // Starts from the conversion and writes the original back over each part of a line that is not
    // chosen. The lengths match, so offsets agree between the two texts.
    merged.assign(converted);
    for (std::size_t at = 0; at < original.size();) {
      // Each step covers the piece up to and including the next '\n', or to the piece's end when
      // no '\n' remains.
      const void* found = std::memchr(original.data() + at, '\n', original.size() - at);
      const std::size_t end =
          found == nullptr
              ? original.size()
              : static_cast<std::size_t>(static_cast<const char*>(found) - original.data()) + 1;
      if (!state->chosen) merged.replace(at, end - at, original.substr(at, end - at));
      // Only '\n' moves to the next line, so "\r\n" ends one line and a lone '\r' ends none. The
      // next line's choice is made as soon as the '\n' is seen.
      if (found != nullptr) state->chosen = lines.Contains(++state->line);
      at = end;
    }
    return take(original, merged);
  };
}
