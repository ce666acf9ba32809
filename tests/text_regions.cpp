// This file implements the regions of a text with searches.
#include "text_regions.h"

#include <algorithm>
#include <string>

std::vector<Region> RegionsOf(std::string_view text) {
  std::vector<Region> regions(text.size(), Region::Code);
  // The end of what opens at `from` and closes with `closer` searched from `searchFrom`.
  const auto endOf = [text](std::size_t searchFrom, std::string_view closer) {
    const std::size_t found = text.find(closer, searchFrom);
    return found == std::string_view::npos ? text.size() : found + closer.size();
  };
  for (std::size_t at = text.find_first_of("'{(");; at = text.find_first_of("'{(", at)) {
    if (at == std::string_view::npos) break;
    std::size_t end;
    Region region;
    if (text[at] == '\'') {
      end = endOf(at + 1, "'");
      region = Region::String;
    } else if (text[at] == '{') {
      end = endOf(at + 1, "}");
      region = Region::BraceComment;
    } else if (text.substr(at, 2) == "(*") {
      end = endOf(at + 2, "*)");  // from past the opener's star: "(*)" does not close
      region = Region::StarComment;
    } else {
      ++at;
      continue;
    }
    std::fill(regions.begin() + static_cast<std::ptrdiff_t>(at),
              regions.begin() + static_cast<std::ptrdiff_t>(end), region);
    at = end;
  }
  return regions;
}
