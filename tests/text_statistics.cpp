// This file implements the text statistics over the text's regions: the region of a word's first
// character is the region of the whole word.
#include "text_statistics.h"

#include <cstdio>
#include <vector>

#include "convert/case_rules.h"
#include "convert/word_tables.h"
#include "text_regions.h"

// Walks the text once against its region map: a run of word characters is taken whole and counted
// by the region of its first byte, and any other byte is checked for quotes, high bytes and line
// ends before stepping on by one.
TextStatistics MeasureText(std::string_view text) {
  TextStatistics statistics;
  statistics.bytes = text.size();
  const std::vector<Region> regions = RegionsOf(text);
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (IsWordChar(c)) {
      std::size_t end = i;
      while (end < text.size() && IsWordChar(text[end]))
        ++end;
      const std::string_view word = text.substr(i, end - i);
      // Star comments count as outside, as code does, because `WordsConverted` says the conversion
      // changes their words; only strings and brace comments count as inside.
      if (!WordsConverted(regions[i])) {
        ++statistics.insideWords;
      } else {
        ++statistics.outsideWords;
        statistics.outsideLetters += word.size();
        // The bool adds one when the search classification finds a spelling for the word, and zero
        // when its spelling is empty.
        statistics.knownWords += !ClassifyBySearch(word).spelling.empty();
      }
      i = end;
      continue;
    }
    if (c == '\'' || c == '{' || c == '}') ++statistics.quotes;
    if (static_cast<unsigned char>(c) > 127) ++statistics.highBytes;
    // A line feed directly after a carriage return counts as CRLF, any other as LF; a lone
    // carriage return counts as neither.
    if (c == '\n') ++(i > 0 && text[i - 1] == '\r' ? statistics.crlfEnds : statistics.lfEnds);
    ++i;
  }
  return statistics;
}

// Sums field by field; no region state carries across texts.
TextStatistics& TextStatistics::operator+=(const TextStatistics& next) {
  bytes += next.bytes;
  outsideWords += next.outsideWords;
  insideWords += next.insideWords;
  knownWords += next.knownWords;
  outsideLetters += next.outsideLetters;
  quotes += next.quotes;
  highBytes += next.highBytes;
  lfEnds += next.lfEnds;
  crlfEnds += next.crlfEnds;
  return *this;
}

std::string DescribeStatistics(const TextStatistics& s) {
  const auto share = [](std::size_t part, std::size_t whole) {
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  };
  // Scales a count to 1024 bytes: 300 outside words in 2048 bytes give 150.0; an empty text gives
  // 0.0 rather than dividing by zero.
  const auto perKiB = [&s](std::size_t count) {
    return s.bytes == 0 ? 0.0 : 1024.0 * static_cast<double>(count) / static_cast<double>(s.bytes);
  };
  char line[400];
  std::snprintf(line, sizeof line,
                "per KiB: %.1f words outside strings and comments, %.1f inside, %.1f quote "
                "characters; %.1f %% of outside words known, their mean length %.2f; %.2f %% "
                "bytes above 127; line ends %.0f %% LF, %.0f %% CRLF",
                perKiB(s.outsideWords), perKiB(s.insideWords), perKiB(s.quotes),
                share(s.knownWords, s.outsideWords),
                s.outsideWords == 0
                    ? 0.0
                    : static_cast<double>(s.outsideLetters) / static_cast<double>(s.outsideWords),
                share(s.highBytes, s.bytes), share(s.lfEnds, s.lfEnds + s.crlfEnds),
                share(s.crlfEnds, s.lfEnds + s.crlfEnds));
  return line;
}
