// Deterministic Turbo Pascal text for tests and benchmarks. The varied mix packs every construct
// densely: statements with reserved words and standard-unit names in every letter case, unknown
// identifiers, numbers, strings with doubled quotes, { } and (* *) comments (with quotes and
// braces in them, "(*)" and "(**)"), CRLF line ends (some LF alone) and some bytes above 127. The
// hostile mix adds control bytes, NUL, ESC sequences, unbalanced quotes, braces and star comments,
// and long words (but never Ctrl-Z, which would end the text early; tests place it themselves).
// The real-like mix has the proportions of real programs (words outside and inside comments and
// strings, known words, word lengths, quotes, high bytes, line ends), so that speed measured on it
// is the speed users get; the comment-heavy mix is the same code with most words in comments.
// Today's mix adds to the varied one what the code-only conversion reads: // comments, nested
// comments, mode directives, asm bodies (with "end" in their comments, strings and labels),
// numbers with $, & and %, escaped identifiers, property declarations, skip markers, Delphi's
// multi-line strings and runs of quotes, unbalanced as often as not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// The kinds of generated text.
enum class PascalMix {
  Varied,        ///< Every construct often, CRLF line ends: the tests' everyday text.
  Hostile,       ///< Varied, with hostile bytes mixed in.
  RealLike,      ///< Shaped like real programs, for measuring speed.
  CommentHeavy,  ///< Real-like, with most of its words in comments.
  Today,         ///< Varied, with what today's Pascal adds, densely (see below).
};

/// Returns exactly `size` bytes of text of the given mix; the same seed gives the same text.
std::string GeneratePascalText(std::size_t size, std::uint64_t seed, PascalMix mix);

/// Returns exactly `size` bytes of generated text; the same seed gives the same text.
std::string GeneratePascalText(std::size_t size, std::uint64_t seed, bool hostile = false);
