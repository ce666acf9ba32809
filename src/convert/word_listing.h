// The word listing (-L): every entry of IdentTable in its order and spelling, laid out in columns
// 20 characters wide for a window of a given width, as plain text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The listing for a window `windowWidth` cells wide: the heading, an empty line, the words and
/// the final line end, each line ended by a carriage return and a line feed.
std::string WordListing(int windowWidth);

/// Returns `s` filled up with `fill` to `width` characters, or cut to its first `width`.
std::string PadRight(std::string_view s, std::size_t width, char fill);
