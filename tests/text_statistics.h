// The figures that describe a Pascal text for the scanner's speed: how many words it has outside
// and inside strings and brace comments, how many of the outside ones the tables know and how
// long they are, how many quoting characters there are, how many bytes above 127, and which line
// ends. The words are found and classified by the engine's own rules, so the figures say what the
// scanner meets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TextStatistics {
  std::size_t bytes = 0;           ///< The text's size.
  std::size_t outsideWords = 0;    ///< Words outside strings and brace comments (converted).
  std::size_t insideWords = 0;     ///< Words inside them (left alone).
  std::size_t knownWords = 0;      ///< Outside words that either table knows.
  std::size_t outsideLetters = 0;  ///< Word characters of the outside words.
  std::size_t quotes = 0;          ///< Bytes "'", "{" and "}".
  std::size_t highBytes = 0;       ///< Bytes above 127.
  std::size_t lfEnds = 0;          ///< Line feeds without a carriage return before them.
  std::size_t crlfEnds = 0;        ///< Carriage return and line feed pairs.

  /// Adds the figures of a text that follows this one (starting outside quotes).
  TextStatistics& operator+=(const TextStatistics& next);
};

/// Counts the figures of `text`, all of it (a Ctrl-Z is an ordinary separator here).
TextStatistics MeasureText(std::string_view text);

/// One line of the figures per KiB and as shares, for a benchmark to print.
std::string DescribeStatistics(const TextStatistics& statistics);
