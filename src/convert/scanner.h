// The scanner: converts a source text block by block, and reports the words it recognised, for
// an echo to highlight. Only the letters of words outside quoted strings and brace comments
// change; every other byte stays where it is. The words of a (* *) comment are converted too, but
// a quote or a brace inside one is text: it opens no string and no brace comment. The input ends
// at its end or before its first Ctrl-Z.
// A word that runs into the end of a block is held back for the next one while it could still be a
// known word, and decided at once when it is already too long to be one, so a word of any length
// gets the treatment it would get whole, in constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "convert/byte_classes.h"
#include "convert/case_rules.h"
#include "convert/project_lookup.h"
#include "convert/scope_resolver.h"
#include "convert/word_lookup.h"

/// The size of one block of reading, converting and writing.
inline constexpr std::size_t kBlockSize = 16384;

/// Where a conversion reads its input and writes its output.
struct ConversionStreams {
  /// Fills up to `capacity` bytes at `buffer`; returns how many, 0 at the end of the input.
  std::function<std::size_t(char* buffer, std::size_t capacity)> read;
  /// Takes the next original bytes and what they were converted to (never empty, of the same
  /// length).
  std::function<void(std::string_view original, std::string_view converted)> write;
  /// Takes what the last read held from the first Ctrl-Z on: the end of the text, never
  /// converted. Optional; not called when the input has no Ctrl-Z.
  std::function<void(std::string_view bytes)> afterText = {};
  /// Sees each piece of converted bytes just before `write` takes it, with the recognised words
  /// in it: pairs of offsets into the piece, ascending, the begin and the end of each (a word
  /// that runs across pieces is cut at their edge). Optional: without it no word is recorded.
  std::function<void(std::string_view converted, std::span<const std::uint32_t> recognised)> show =
      {};
};

/// One conversion: the block being converted and the state carried from block to block. It is
/// a value so that several conversions can run at once, each on its own thread; it is large,
/// so keep it on the heap (std::make_unique) rather than on a thread's stack.
struct Conversion {
  // The block as read, and as converted and written out. The words are read from the one and
  // written to the other: in place, a word's load would overlap the previous word's stores and
  // wait for them. The slack past their ends lets the classification read whole strides and a
  // word be read and written as whole 8-byte lanes.
  static constexpr std::size_t kSlack = kStride;
  static_assert(kSlack >= kLookupReach);
  alignas(kStride) char block[kBlockSize + kSlack];
  // Half a page apart, so that a word's loads never look like the stores of the word before
  // (the processor compares addresses by their place in a 4 KiB page first).
  char spacer[2048 - kSlack];
  alignas(kStride) char converted[kBlockSize + kSlack];
  StrideMasks masks[kBlockSize / kStride + 1];  // and one empty past the last
  VectorLevel level = BestVectorLevel();  ///< The instructions it classifies and converts with.
  // Where the recognised words of a block begin and end, in pairs: a word needs a separator after
  // it, so a block holds at most one more than half its size.
  std::uint32_t recognised[kBlockSize + 2];
  std::size_t recognisedCount = 0;

  // Quoting state of the current input, carried across blocks and lines.
  bool inString = false;
  bool inBraceComment = false;
  bool inStarComment = false;
  // The star that opened the (* *) comment is the last byte before this block (so a ")" first in
  // the block does not close the comment).
  bool openedBeforeBlock = false;
  // The byte before the block, which may begin a "(*" or "*)" pair with the block's first.
  char before = 0;
  // A word too long to be known reached the end of the previous block; the rest of it, at the
  // front of this block, stays as it is.
  bool inLongWord = false;
  bool longWordRecognised = false;

  /// The run's project words, known before the tables; none when null. Set by the owner.
  const ProjectLookup* projectWords = nullptr;
  /// Whether a word the project words do not know is looked up in the built-in table; when not
  /// (for a dialect with tables of its own, which are then among the project words), it is
  /// unknown. Set by the owner.
  bool builtInTable = true;
  /// The scopes of the file being converted, asked (instead of projectWords) with each word's
  /// place in the input and whether it follows a "."; none when null. Set by the owner.
  const ScopeResolver* scopes = nullptr;
  // How many bytes of the input came before this block, and the one before `before`: a word
  // after "." (not "..") is a member's.
  std::uint64_t consumed = 0;
  char beforeThat = 0;
};

/// Converts one whole input from `streams.read` to `streams.write` in `conversion`, starting
/// outside strings and comments. `blockSize` (18 to kBlockSize) is the size of the reads; tests
/// make it small (with project words or scopes it is at least one more than their longest).
void ConvertStream(Conversion& conversion, const ConversionStreams& streams,
                   const CaseOptions& options, std::size_t blockSize = kBlockSize);
