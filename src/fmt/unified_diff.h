// The unified diff of an input against its conversion, built as the conversion streams by. A
// conversion changes only letters and keeps what follows a Ctrl-Z as it is, so line i of the
// conversion is the counterpart of line i of the original and no search for common lines is
// needed. Hunks carry three lines of context and merge when their contexts would meet. What it
// holds is the diff it has built so far, the few unchanged lines that may become context, and
// the line in progress: memory follows the diff, not the input.
//
// Lines end at a line feed, and every other byte is part of the line, so a CRLF line end keeps
// its carriage return as the last byte of the line, before the line feed, as in the file (a diff
// applies to CRLF files as it is). A last line without a line feed is followed by the marker line
// "\ No newline at end of file", as unified diffs show it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

/// How the diff is shown.
struct DiffLook {
  /// Colour the file headers and removed lines red, added lines green, hunk headers cyan.
  bool colours = false;
  /// It goes to a terminal: well-formed UTF-8 shows as it is; control bytes (C1 controls and the
  /// marks that reorder text too) and bytes that are no part of UTF-8 show as the glyphs of code
  /// page 437, as the echo of orvelt shows them, and the carriage return of a CRLF as nothing.
  bool terminal = false;
};

/// The longest line a diff holds; a longer one refuses the diff of its file.
inline constexpr std::size_t kLongestDiffLine = 16 << 20;

/// The diff of one input named NAME, with the headers "--- a/NAME\t" and "+++ b/NAME\t" (the
/// tab ends the name). A name that os/quoted_name.h quotes is quoted with its "a/" or "b/", as git
/// quotes it, so that git apply and patch take it back: --- "a/new\nline.pas" and a tab.
class UnifiedDiff {
 public:
  UnifiedDiff(std::string_view name, DiffLook look) : name_(name), look_(look) {}

  /// Takes the next bytes of the original and their conversion, which has the same length.
  /// Returns false when a line grows longer than kLongestDiffLine: the diff is then refused.
  bool Add(std::string_view original, std::string_view converted);

  /// Ends the input and returns the diff; empty when the conversion changes nothing.
  std::string Finish();

 private:
  struct LinePair {
    std::string before, after;
  };

  void EndLine();
  void EndRun();
  void EndHunk();
  void AddContext(const LinePair& line);

  std::string name_;
  DiffLook look_;
  std::string out_;             // the headers and the hunks ended so far
  LinePair line_;               // the line in progress
  std::size_t lineNumber_ = 0;  // of the line in progress, from 0
  // Unchanged lines before the next change, at most the context's.
  std::deque<LinePair> leading_;
  // The open hunk: where it starts, its lines shown so far, the changed lines that follow them
  // (shown together, the removed before the added) and the unchanged lines after those, which
  // stay in it if another change comes soon enough.
  bool inHunk_ = false;
  std::size_t hunkFirst_ = 0;
  std::size_t hunkLines_ = 0;
  std::string hunk_;
  std::vector<LinePair> run_;
  std::vector<LinePair> trailing_;
};
