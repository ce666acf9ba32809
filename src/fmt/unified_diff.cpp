// This file implements the diff: pairing lines, grouping changes into hunks and showing them.
#include "fmt/unified_diff.h"

#include <algorithm>

#include "os/code_page_437.h"
#include "os/quoted_name.h"
#include "os/utf8.h"

namespace {

constexpr std::size_t kContext = 3;

constexpr std::string_view kRed = "\x1b[0;31m";
constexpr std::string_view kGreen = "\x1b[0;32m";
constexpr std::string_view kCyan = "\x1b[0;36m";
constexpr std::string_view kReset = "\x1b[0m";

// Whether a terminal may be sent the character `point` as it is: not the C1 controls, which
// terminals obey as escape sequences, nor the marks that reorder the text shown around them.
constexpr bool ShownAsItIs(char32_t point) {
  const bool control = point >= 0x80 && point <= 0x9F;
  const bool reorders =
      (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
  return !control && !reorders;
}

// Appends `mark` and `text` in `colour`, as `look` shows them.
void Show(std::string& out, DiffLook look, std::string_view mark, std::string_view text,
          std::string_view colour) {
  if (look.colours) out += colour;
  out += mark;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = look.terminal ? Utf8SequenceLength(text, at) : 1;
    if (!look.terminal || (byte >= 32 && byte < 127) || byte == '\t' ||
        (length > 1 && ShownAsItIs(Utf8CodePoint(text, at, length)))) {
      out.append(text, at, length);
      at += length;
    } else {
      const Utf8Glyph glyph = EncodeUtf8(GlyphOf(byte));
      out.append(glyph.bytes, glyph.size);
      ++at;
    }
  }
  if (look.colours && !colour.empty()) out += kReset;
}

// Appends a header line: `text` and a line feed.
void ShowHeader(std::string& out, DiffLook look, std::string_view text, std::string_view colour) {
  Show(out, look, "", text, colour);
  out += '\n';
}

// Appends a line of an input after its `mark`, with its line feed or the marker of a missing one.
void ShowLine(std::string& out, DiffLook look, std::string_view mark, std::string_view line,
              std::string_view colour = {}) {
  const bool endsLine = line.ends_with('\n');
  if (endsLine) line.remove_suffix(1);
  if (look.terminal && endsLine && line.ends_with('\r')) line.remove_suffix(1);
  Show(out, look, mark, line, colour);
  out += endsLine ? "\n" : "\n\\ No newline at end of file\n";
}

// A range of a hunk header: "start,count", the start alone for one line.
std::string Range(std::size_t first, std::size_t count) {
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(first + 1) + "," + std::to_string(count);
}

}  // namespace

bool UnifiedDiff::Add(std::string_view original, std::string_view converted) {
  while (!original.empty()) {
    const std::size_t lineFeed = original.find('\n');
    const std::size_t size = lineFeed == std::string_view::npos ? original.size() : lineFeed + 1;
    line_.before += original.substr(0, size);
    line_.after += converted.substr(0, size);
    original.remove_prefix(size);
    converted.remove_prefix(size);
    if (lineFeed != std::string_view::npos) EndLine();
    if (line_.before.size() > kLongestDiffLine) return false;
  }
  return true;
}

std::string UnifiedDiff::Finish() {
  if (!line_.before.empty()) EndLine();
  if (inHunk_) EndHunk();
  return std::move(out_);
}

void UnifiedDiff::EndLine() {
  LinePair line = std::move(line_);
  line_ = {};
  ++lineNumber_;
  if (line.before != line.after) {
    if (inHunk_) {
      // The gap since the last change, if any, is short enough for one hunk; a run of changed
      // lines goes on only without one.
      for (const LinePair& context : trailing_)
        AddContext(context);
      trailing_.clear();
    } else {
      if (out_.empty()) {
        // The tab ends the name, as diff -u ends it, so that patch takes a name with spaces whole.
        ShowHeader(out_, look_, "--- " + QuoteName("a/" + name_) + "\t", kRed);
        ShowHeader(out_, look_, "+++ " + QuoteName("b/" + name_) + "\t", kGreen);
      }
      inHunk_ = true;
      hunkFirst_ = lineNumber_ - 1 - leading_.size();
      for (const LinePair& context : leading_)
        AddContext(context);
      leading_.clear();
    }
    run_.push_back(std::move(line));
  } else if (inHunk_) {
    EndRun();
    trailing_.push_back(std::move(line));
    if (trailing_.size() > 2 * kContext) {
      // Too far from the next change: the hunk ends, and the last lines may lead the next one.
      EndHunk();
      leading_.assign(std::make_move_iterator(trailing_.end() - kContext),
                      std::make_move_iterator(trailing_.end()));
      trailing_.clear();
    }
  } else {
    leading_.push_back(std::move(line));
    if (leading_.size() > kContext) leading_.pop_front();
  }
}

void UnifiedDiff::EndRun() {
  for (const LinePair& line : run_)
    ShowLine(hunk_, look_, "-", line.before, kRed);
  for (const LinePair& line : run_)
    ShowLine(hunk_, look_, "+", line.after, kGreen);
  hunkLines_ += run_.size();
  run_.clear();
}

void UnifiedDiff::AddContext(const LinePair& line) {
  ShowLine(hunk_, look_, " ", line.before);
  ++hunkLines_;
}

void UnifiedDiff::EndHunk() {
  EndRun();
  const std::size_t context = std::min(trailing_.size(), kContext);
  for (std::size_t i = 0; i < context; ++i)
    AddContext(trailing_[i]);
  // Lines pair one to one, so the hunk spans the same lines in both.
  const std::string range = Range(hunkFirst_, hunkLines_);
  ShowHeader(out_, look_, "@@ -" + range + " +" + range + " @@", kCyan);
  out_ += hunk_;
  hunk_.clear();
  hunkLines_ = 0;
  inHunk_ = false;
}
