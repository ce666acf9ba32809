// This file implements the reading of markers and mode directives in comments.
#include "convert/code_comments.h"

#include <algorithm>

#include "convert/word_tables.h"
#include "os/ascii_case.h"

namespace {

constexpr std::string_view kModeDirective = "mode";
constexpr std::string_view kSkipOffMarker = "orvelt-fmt: off";
constexpr std::string_view kSkipOnMarker = "orvelt-fmt: on";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// The word at the front of `text`, taken off it.
std::string_view TakeWord(std::string_view& text) {
  const std::size_t length =
      std::ranges::find_if_not(text, [](char c) { return IsWordChar(c); }) - text.begin();
  const std::string_view word = text.substr(0, length);
  text.remove_prefix(length);
  return word;
}

}  // namespace

CommentMeaning MeaningOfComment(std::string_view text, bool braceOrParen, Dialect dialect) {
  if (text.size() > kLongestMeaningfulComment) return {};
  if (braceOrParen && text.starts_with('$')) {
    // {$mode objfpc}: the directive's name, blanks, the mode's name; what follows it is the
    // compiler's business.
    text.remove_prefix(1);
    if (!EqualIgnoringCase(TakeWord(text), kModeDirective)) return {};
    if (text.empty() || !IsBlank(text.front())) return {};
    text = Trimmed(text);
    return {.mode = ModeNamed(dialect, TakeWord(text))};
  }
  const std::string_view marker = Trimmed(text);
  if (EqualIgnoringCase(marker, kSkipOffMarker)) return {.skipping = true};
  if (EqualIgnoringCase(marker, kSkipOnMarker)) return {.skipping = false};
  return {};
}
