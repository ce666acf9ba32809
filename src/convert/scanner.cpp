// This file implements the block scanner and the loop over the blocks of an input.
#include "convert/scanner.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "convert/byte_classes.h"
#include "convert/word_lookup.h"
#include "convert/word_spelling.h"
#include "convert/word_tables.h"

namespace {

static_assert((offsetof(Conversion, converted) - offsetof(Conversion, block)) % 4096 == 2048,
              "the two blocks are half a page apart");

// The quoting state as the scanner carries it through a block, in registers. Its updates are
// free of branches: where the quotes fall is up to the text, and a mispredicted branch costs more
// than these few operations. A (* *) comment changes no word's treatment (its words are
// converted); it is tracked so that a quote or a brace in it opens nothing.
struct Quoting {
  bool inString;
  bool inBraceComment;
  bool inStarComment;
  // Where in the block the byte after the opening "(*" stands: a ")" there ends no comment, since
  // the star before it is the opener's ("(*)" stays open).
  std::size_t afterOpener;

  // Takes a character of the classification's quoting mask, at `at` in the block: a "*" there
  // follows a "(", and a ")" follows a "*".
  void Track(char c, std::size_t at) {
    // Bitwise operators on purpose: && and || would branch.
    const bool quote = c == '\'', open = c == '{', close = c == '}';
    const bool inCode = !(inString | inBraceComment | inStarComment);
    const bool opensStar = (c == '*') & inCode;
    const bool closesStar = (c == ')') & inStarComment & (at != afterOpener);
    inString = inString ^ (quote & !inBraceComment & !inStarComment);
    inBraceComment = (inBraceComment | (open & !inString & !inStarComment)) & !(close & !inString);
    inStarComment = (inStarComment | opensStar) & !closesStar;
    afterOpener = opensStar ? at + 1 : afterOpener;
  }
  bool Outside() const { return !(inString | inBraceComment); }

  // Takes the quoting characters of one stride, which begins at `base` in the block, in order and
  // returns the mask of the positions that lie outside strings and brace comments (set also where
  // a quoting character stands).
  std::uint64_t OutsideMask(const char* stride, std::size_t base, std::uint64_t quotes) {
    std::uint64_t outside = 0, unseen = ~std::uint64_t{0};
    for (; quotes != 0; quotes &= quotes - 1) {
      const int at = std::countr_zero(quotes);
      const std::uint64_t upToHere = unseen & ((std::uint64_t{2} << at) - 1);
      outside |= upToHere & -std::uint64_t{Outside()};
      unseen &= ~upToHere;
      Track(stride[at], base + static_cast<std::size_t>(at));
    }
    return outside | (unseen & -std::uint64_t{Outside()});
  }
};

static_assert(Conversion::kSlack >= kSpellingReach);

// Where a word's spelling is looked for before the built-in lookup.
enum class Lookup {
  Tables,   // the built-in lookup alone
  Project,  // the run's project words
  Scoped,   // the scopes of the file, with the word's place
};

// Whether the word at `start` in the block follows a "." that is not part of "..": a member.
inline bool AfterDot(const Conversion& c, std::size_t start) {
  const char previous = start >= 1 ? c.block[start - 1] : c.before;
  const char beforeThat = start >= 2 ? c.block[start - 2] : start == 1 ? c.before : c.beforeThat;
  return previous == '.' && beforeThat != '.';
}

// The project words' hook: a word they (or the file's scopes) know is theirs, spelled by the
// case rules from its whole `length` (the block's slack lets the lookup read past it); any other
// word goes to the built-in lookup with its `run`. Without project words this is the path's word
// conversion alone.
template <WordPath kPath, Lookup kLookup>
[[gnu::always_inline]] inline bool ConvertAnyWord(const Conversion& c, std::size_t start,
                                                  char* converted, std::size_t run,
                                                  std::size_t length, const CaseOptions& options) {
  const char* const word = c.block + start;
  if constexpr (kLookup == Lookup::Project) {
    const WordKnowledge project = c.projectWords->FindPadded(word, length);
    if (!project.spelling.empty()) return ApplyCaseRules({converted, length}, project, options);
    if (!c.builtInTable) return ApplyCaseRules({converted, length}, {}, options);
  } else if constexpr (kLookup == Lookup::Scoped) {
    const WordKnowledge scoped =
        c.scopes->FindPadded(word, length, c.consumed + start, AfterDot(c, start));
    if (!scoped.spelling.empty()) return ApplyCaseRules({converted, length}, scoped, options);
    if (!c.builtInTable) return ApplyCaseRules({converted, length}, {}, options);
  }
  return SpellTableWordOn<kPath>(word, converted, run, options);
}

// The longest word that may be known: a word this long or shorter at a block end is held back.
template <Lookup kLookup>
std::size_t LongestKnownWord(const Conversion& c) {
  if constexpr (kLookup == Lookup::Project) {
    return std::max(kLongestKnownWord, c.projectWords->Longest());
  } else if constexpr (kLookup == Lookup::Scoped) {
    return std::max(kLongestKnownWord, c.scopes->Longest());
  }
  return kLongestKnownWord;
}

// The first byte at or after `from` that is not a word character, or `size`.
std::size_t WordEnd(const StrideMasks* masks, std::size_t from, std::size_t size) {
  std::size_t stride = from / kStride;
  std::uint64_t nonWord = ~masks[stride].word & (~std::uint64_t{0} << (from % kStride));
  while (nonWord == 0) {
    if (++stride * kStride >= size) return size;
    nonWord = ~masks[stride].word;
  }
  return std::min(stride * kStride + std::countr_zero(nonWord), size);
}

// std::countr_one, which with the bit instructions of the vector paths is one tzcnt, without a
// test for zero before it.
#if defined(__x86_64__)
[[gnu::target("bmi")]] inline std::size_t CountTrailingOnesBmi(std::uint64_t bits) {
  return _tzcnt_u64(~bits);
}
#endif

template <WordPath kPath>
[[gnu::always_inline]] inline std::size_t CountTrailingOnes(std::uint64_t bits) {
#if defined(__x86_64__)
  if constexpr (kPath != WordPath::Lanes) return CountTrailingOnesBmi(bits);
#endif
  return static_cast<std::size_t>(std::countr_one(bits));
}

// The start of the word whose last character is the byte before `end`.
std::size_t WordStart(const StrideMasks* masks, std::size_t end) {
  std::size_t stride = (end - 1) / kStride;
  std::uint64_t nonWord = ~masks[stride].word & (~std::uint64_t{0} >> (63 - (end - 1) % kStride));
  while (nonWord == 0) {
    if (stride == 0) return 0;
    nonWord = ~masks[--stride].word;
  }
  return stride * kStride + kStride - std::countl_zero(nonWord);
}

// Converts the first `size` bytes of the block into `converted`, continuing from the previous
// block. Returns how many leading bytes are final; the rest, an unfinished word no longer than
// the longest known word, must come again at the front of the next block. With `inputEnded`
// every byte is final.
//
// The masks show where words start and which starts lie outside strings and brace comments;
// only those words are looked at. A word inside quotes may be cut by a block end: both parts
// stay as they are, as the whole word would.
// Without `kShown` the recognised words are not kept (but for the rare long word): nobody shows
// them.
// With project words or scopes (`kLookup`) each word is asked of them first, and the words held
// back at a block end are those up to the longest of theirs or of the table.
template <bool kShown, WordPath kPath, Lookup kLookup>
[[gnu::always_inline]] inline std::size_t ConvertBlock(Conversion& c, std::size_t size,
                                                       bool inputEnded,
                                                       const CaseOptions& caseOptions) {
  // A copy that the stores into the block cannot alias, so that it stays in registers.
  const CaseOptions options = caseOptions;
  const char* const block = c.block;
  char* const converted = c.converted;
  std::memcpy(converted, block, size);
  std::uint32_t* const recognised = c.recognised;
  std::size_t recognisedCount = 0;
  const auto markRecognised = [&](std::size_t begin, std::size_t end) {
    recognised[recognisedCount++] = static_cast<std::uint32_t>(begin);
    recognised[recognisedCount++] = static_cast<std::uint32_t>(end);
  };
  ClassifyBlock(c.level, block, size, c.before, c.masks);
  // A word that ends where the block ends may go on in the next one, unless the input ended.
  const std::size_t heldFrom = inputEnded ? size + 1 : size;
  const std::size_t strides = (size + kStride - 1) / kStride;
  c.masks[strides] = {};     // a word at the end of the last stride goes on into no word
  std::uint64_t inWord = 0;  // 1 when the stride before ended inside a word
  if (c.inLongWord) {
    const std::size_t end = WordEnd(c.masks, 0, size);
    const bool goesOn = end == heldFrom;
    if (c.longWordRecognised) markRecognised(0, goesOn ? size : end);
    if (goesOn) {
      c.recognisedCount = recognisedCount;
      return size;
    }
    c.inLongWord = false;
    inWord = 1;
  }
  constexpr std::size_t kNowhere = ~std::size_t{0};
  Quoting quoting{c.inString, c.inBraceComment, c.inStarComment,
                  c.openedBeforeBlock ? 0 : kNowhere};
  const auto finish = [&](std::size_t final) {
    c.inString = quoting.inString;
    c.inBraceComment = quoting.inBraceComment;
    c.inStarComment = quoting.inStarComment;
    c.openedBeforeBlock = quoting.afterOpener == final;
    c.recognisedCount = recognisedCount;
    return final;
  };
  // A word that reaches the end of the block while the input goes on is left out of the loop
  // and decided after it, so that the loop spends no test on it: it may go on in the next block.
  const std::size_t tailStart =
      !inputEnded && size > 0 && IsWordChar(block[size - 1]) ? WordStart(c.masks, size) : size;
  const std::size_t tailStride = tailStart / kStride;
  const std::uint64_t beforeTail = (std::uint64_t{1} << (tailStart % kStride)) - 1;
  for (std::size_t stride = 0; stride < strides; ++stride) {
    const std::uint64_t word = c.masks[stride].word;
    const std::uint64_t nextWordShifted = c.masks[stride + 1].word << 1;
    const std::uint64_t outside =
        quoting.OutsideMask(block + stride * kStride, stride * kStride, c.masks[stride].quoting);
    std::uint64_t starts = word & ~((word << 1) | inWord) & outside;
    starts &= stride == tailStride ? beforeTail : ~std::uint64_t{0};
    inWord = word >> 63;
    for (; starts != 0; starts &= starts - 1) {
      const int bit = std::countr_zero(starts);
      const std::size_t start = stride * kStride + bit;
      // The 64 bytes from the start on, across the end of the stride (where a word crosses it is
      // up to the text, so without a branch); only a word at least that long is followed further.
      // The lookup gets the run, which is the length of any word it could know.
      const std::uint64_t ahead = (word >> bit) | (nextWordShifted << (63 - bit));
      const std::size_t run = CountTrailingOnes<kPath>(ahead);
      static_assert(kStride < kMaskedLengths && kLongestKnownWord < kStride);
      const std::size_t end = run < kStride ? start + run : WordEnd(c.masks, start, size);
      const bool isRecognised =
          ConvertAnyWord<kPath, kLookup>(c, start, converted + start, run, end - start, options);
      if constexpr (kShown) {
        // Both ends are written for every word and kept only for a recognised one.
        recognised[recognisedCount] = static_cast<std::uint32_t>(start);
        recognised[recognisedCount + 1] = static_cast<std::uint32_t>(end);
        recognisedCount += 2 * isRecognised;
      }
    }
  }
  // The word at the end, outside strings and brace comments (the quoting state at the end of the
  // block is its state: no quote follows it), is held back while it could still be a known word.
  if (tailStart < size && quoting.Outside()) {
    const std::size_t length = size - tailStart;
    if (length <= LongestKnownWord<kLookup>(c)) return finish(tailStart);
    // Unknown whatever follows: only -F touches it, and only its first letter.
    c.inLongWord = true;
    c.longWordRecognised = ConvertAnyWord<WordPath::Lanes, kLookup>(
        c, tailStart, converted + tailStart, std::min(length, kMaskedLengths - 1), length, options);
    if (c.longWordRecognised) markRecognised(tailStart, size);
  }
  return finish(size);
}

// The block loop compiled for each word path, each also with project words and with scopes, so
// that the loop without them stays as it is: for any x86-64 processor; with AVX2 for the word
// lanes and the bit instructions that come with it (tzcnt, shlx, andn, blsr), which leave out a
// test and a move here and there in a loop that runs for every word; and with AVX-512's byte
// masks.
template <WordPath kPath>
[[gnu::always_inline]] inline std::size_t ConvertBlockOn(Conversion& c, std::size_t size,
                                                         bool inputEnded,
                                                         const CaseOptions& options, bool shown) {
  if (c.scopes != nullptr) {
    return shown ? ConvertBlock<true, kPath, Lookup::Scoped>(c, size, inputEnded, options)
                 : ConvertBlock<false, kPath, Lookup::Scoped>(c, size, inputEnded, options);
  }
  if (c.projectWords != nullptr) {
    return shown ? ConvertBlock<true, kPath, Lookup::Project>(c, size, inputEnded, options)
                 : ConvertBlock<false, kPath, Lookup::Project>(c, size, inputEnded, options);
  }
  return shown ? ConvertBlock<true, kPath, Lookup::Tables>(c, size, inputEnded, options)
               : ConvertBlock<false, kPath, Lookup::Tables>(c, size, inputEnded, options);
}

std::size_t ConvertBlockPlain(Conversion& c, std::size_t size, bool inputEnded,
                              const CaseOptions& options, bool shown) {
  return ConvertBlockOn<WordPath::Lanes>(c, size, inputEnded, options, shown);
}

#if defined(__x86_64__)
[[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt"), gnu::flatten]]
#endif
std::size_t
ConvertBlockAvx2(Conversion& c, std::size_t size, bool inputEnded, const CaseOptions& options,
                 bool shown) {
  return ConvertBlockOn<WordPath::Avx2>(c, size, inputEnded, options, shown);
}

#if defined(__x86_64__)
[[gnu::target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2,lzcnt,popcnt"), gnu::flatten]]
#endif
std::size_t
ConvertBlockAvx512(Conversion& c, std::size_t size, bool inputEnded, const CaseOptions& options,
                   bool shown) {
  return ConvertBlockOn<WordPath::Avx512>(c, size, inputEnded, options, shown);
}

}  // namespace

void ConvertStream(Conversion& c, const ConversionStreams& streams, const CaseOptions& options,
                   std::size_t blockSize) {
  const bool shown = static_cast<bool>(streams.show);
  c.inString = c.inBraceComment = c.inStarComment = c.openedBeforeBlock = false;
  c.inLongWord = c.longWordRecognised = false;
  c.before = c.beforeThat = 0;
  c.consumed = 0;
  // A held-back word must leave room to read more after it.
  if (c.projectWords != nullptr) blockSize = std::max(blockSize, c.projectWords->Longest() + 1);
  if (c.scopes != nullptr) blockSize = std::max(blockSize, c.scopes->Longest() + 1);
  std::size_t held = 0;
  for (bool ended = false; !ended;) {
    const std::size_t got = streams.read(c.block + held, blockSize - held);
    std::size_t size = held + got;
    ended = got == 0;
    std::string_view afterText;
    if (const void* stop = std::memchr(c.block + held, kEndOfText, got)) {
      size = static_cast<std::size_t>(static_cast<const char*>(stop) - c.block);
      afterText = {c.block + size, held + got - size};
      ended = true;
    }
    std::size_t final;
    switch (c.level) {
      case VectorLevel::Avx512:
        final = ConvertBlockAvx512(c, size, ended, options, shown);
        break;
      case VectorLevel::Avx2:
        final = ConvertBlockAvx2(c, size, ended, options, shown);
        break;
      default:
        final = ConvertBlockPlain(c, size, ended, options, shown);
    }
    if (final > 0) {
      if (shown) streams.show({c.converted, final}, {c.recognised, c.recognisedCount});
      streams.write({c.block, final}, {c.converted, final});
    }
    if (!afterText.empty() && streams.afterText) streams.afterText(afterText);
    c.consumed += final;
    held = size - final;
    if (final > 0) {
      c.beforeThat = final >= 2 ? c.block[final - 2] : c.before;
      c.before = c.block[final - 1];
    }
    std::memmove(c.block, c.block + final, held);
  }
}
