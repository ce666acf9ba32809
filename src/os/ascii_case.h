// Letter case as the program knows it: only the ASCII letters have a case ("a" to "z" and "A" to
// "Z"), every other byte is its own capital. Words of the language compare this way, and so did
// the names of the file system the sources come from.
#pragma once

#include <algorithm>
#include <string_view>

/// Returns the capital of "a" to "z"; every other byte is returned unchanged.
constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

/// Returns the small letter of "A" to "Z"; every other byte is returned unchanged.
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

/// Whether `a` and `b` differ at most in letter case.
constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

/// Whether `text` ends with `end`, letter case aside.
constexpr bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualIgnoringCase(text.substr(text.size() - end.size()), end);
}
