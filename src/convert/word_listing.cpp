// This file implements the word listing. The window width decides the number of columns; a
// width that leaves no room for one column of 20 (standard output not a terminal, among others)
// gives one word per line, unpadded, for pipes and scripts.
#include "convert/word_listing.h"

#include "convert/word_tables.h"

namespace {

constexpr int kColumnWidth = 20;
constexpr std::string_view kNewLine = "\r\n";

}  // namespace

std::string PadRight(std::string_view s, std::size_t width, char fill) {
  std::string padded(s.substr(0, width));
  padded.resize(width, fill);
  return padded;
}

std::string WordListing(int windowWidth) {
  std::string listing = "The following words are recognized by ORVELT";
  listing += kNewLine;
  listing += kNewLine;
  const int cols = (windowWidth % 256) / kColumnWidth;
  for (std::size_t i = 1; i <= IdentTable.size(); ++i) {
    const std::string_view word = IdentTable[i - 1];
    if (cols == 0) {
      listing += word;
      listing += kNewLine;
    } else if (static_cast<int>(i % cols) == cols - 1) {
      listing += PadRight(word, kColumnWidth - 1, ' ');
      listing += kNewLine;
    } else {
      listing += PadRight(word, kColumnWidth, ' ');
    }
  }
  listing += kNewLine;
  return listing;
}
