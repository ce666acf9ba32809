// Where the strings and comments of a Pascal text lie, by the conversion's rules, found by
// searching for each one's end rather than by a state machine: the tests' independent measure
// of both scanners. A string runs from "'" to the next "'", a brace comment from "{" to the next
// "}", a star comment from "(*" to the next "*)" whose star is not the opener's; each opens only
// in code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

/// What a byte of a text lies in.
enum class Region : std::uint8_t { Code, String, BraceComment, StarComment };

/// The region of each byte of `text`, all of it (a Ctrl-Z is an ordinary byte here); the bytes
/// that open and close a string or comment belong to it.
std::vector<Region> RegionsOf(std::string_view text);

/// True where the conversion changes words: in code and in star comments.
constexpr bool WordsConverted(Region region) {
  return region == Region::Code || region == Region::StarComment;
}
