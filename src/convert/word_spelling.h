// The case rules on a word of the built-in table, in place: for every word the outcome of
// ApplyCaseRules with what the table knows of it, at the cost of one lookup and a few stores, in
// 8-byte lanes or with AVX2 or AVX-512 vectors. The block scanners (orvelt's, and orvelt-fmt's
// code-only one) spell each word of code this way, and inline it into their loops; the converted
// block must hold the word as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "convert/case_rules.h"
#include "convert/word_lookup.h"
#include "os/ascii_case.h"

/// How far the spelling reads and writes from the start of a word: its lanes, and a fourth that
/// the vector variants load and store back as it was. A block needs that much slack past its end.
inline constexpr std::size_t kSpellingReach = 32;

/// Under -F, a known word's first letter is capitalised and the rest kept, except a reserved
/// word's without -R or with -U (then its spelling applies); returns whether it was so.
[[gnu::always_inline]] inline bool CapitalisesFirstLetterOnly(const KnownWord& found,
                                                              const char* word, char* converted,
                                                              const CaseOptions& options) {
  if (found.reserved && (!options.OptReserved || options.OptUppercase)) return false;
  converted[0] = UpperAscii(word[0]);
  return true;
}

/// The case rules on the word of `length` characters at `word`, written at `converted`; returns
/// whether the word is recognised. The lanes are stored back whether the word is known or not
/// (unknown, they are stored as they were: its entry keeps every byte and its spellings are
/// zero), so that nothing but -F branches on what the text holds.
[[gnu::always_inline]] inline bool SpellTableWord(const char* word, char* converted,
                                                  std::size_t length, const CaseOptions& options) {
  WordLanes lanes;
  for (std::size_t lane = 0; lane < lanes.size(); ++lane)
    std::memcpy(&lanes[lane], word + 8 * lane, 8);
  const KnownWord& found = FindKnownWord(lanes, length);
  const bool known = found.ident != kNoIdent;
  if (options.OptFirst && CapitalisesFirstLetterOnly(found, word, converted, options)) [[unlikely]]
    return true;
  const WordLanes& spelling = found.spellings[options.OptUppercase];
  // One lane at a time: a copy of all three through memory would cost a round trip.
  for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
    const std::uint64_t convertedLane = (lanes[lane] & found.kept[lane]) | spelling[lane];
    std::memcpy(converted + 8 * lane, &convertedLane, 8);
  }
  return known;
}

#if defined(__x86_64__)
// SpellTableWord with the three lanes in one AVX2 register, and a fourth that is loaded with them
// and stored back as it was: the same outcome in about two thirds of the instructions. (Every
// 32-byte load stays inside its table or entry; the blocks have slack for the rest.)
static_assert(offsetof(KnownWord, kept) + 32 <= sizeof(KnownWord) &&
              offsetof(KnownWord, spellings) + sizeof(WordLanes) + 32 <= sizeof(KnownWord));
static_assert(offsetof(WordLookupTable, foldBits) + sizeof(WordLookupTable::foldBits) + 8 <=
              sizeof(WordLookupTable));

[[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")]] inline bool SpellTableWordWide(
    const char* word, char* converted, std::size_t length, const CaseOptions& options) {
  const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word));
  const __m256i masks =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWordLookup.laneMasks[length].data()));
  const __m256i foldBits =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWordLookup.foldBits[length].data()));
  const __m256i folded = _mm256_or_si256(_mm256_and_si256(raw, masks), foldBits);
  const WordLanes key = {static_cast<std::uint64_t>(_mm256_extract_epi64(folded, 0)),
                         static_cast<std::uint64_t>(_mm256_extract_epi64(folded, 1)),
                         static_cast<std::uint64_t>(_mm256_extract_epi64(folded, 2))};
  // As in FindKnownWord: the search goes on only past a slot that another word holds.
  std::size_t slot = LookupSlot(key);
  std::uint16_t place = kWordLookup.slots[slot];
  for (;;) {
    const __m256i entryKey =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(EntryAt(place).folded.data()));
    const std::uint32_t equalBytes =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi64(entryKey, folded)));
    const std::uint32_t goesOn = (~equalBytes & 0xFFFFFFu) & -std::uint32_t{place != 0};
    if (goesOn == 0) break;
    slot = (slot + 1) % WordLookupTable::kSlotCount;
    place = kWordLookup.slots[slot];
  }
  const KnownWord& found = EntryAt(place);
  if (options.OptFirst && CapitalisesFirstLetterOnly(found, word, converted, options)) [[unlikely]]
    return true;
  const __m256i kept = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(found.kept.data()));
  const __m256i spelling = _mm256_loadu_si256(
      reinterpret_cast<const __m256i*>(found.spellings[options.OptUppercase].data()));
  const __m256i result = _mm256_or_si256(_mm256_and_si256(raw, kept), spelling);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(converted),
                      _mm256_blend_epi32(result, raw, 0xC0));  // the fourth lane as it was
  return found.ident != kNoIdent;
}

// SpellTableWord with AVX-512's masks: the word's bytes are selected by a mask of its length
// instead of tables of lane masks, its key is compared in four lanes (an entry's fourth is zero)
// straight into a mask, and a known word's spelling is stored through the entry's mask of its
// bytes, so an unknown word is not stored at all (the converted block holds it already).
static_assert(offsetof(KnownWord, spellings) + sizeof(WordLanes) + 32 <= sizeof(KnownWord));

[[gnu::target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2,lzcnt,popcnt")]] inline bool
SpellTableWordAvx512(const char* word, char* converted, std::size_t length, CaseOptions options) {
  const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word));
  const __m256i folded = _mm256_maskz_mov_epi8(_bzhi_u32(~0u, static_cast<unsigned>(length)),
                                               _mm256_or_si256(raw, _mm256_set1_epi8(0x20)));
  const __m128i firstLanes = _mm256_castsi256_si128(folded);
  std::size_t slot = LookupSlot({static_cast<std::uint64_t>(_mm_cvtsi128_si64(firstLanes)),
                                 static_cast<std::uint64_t>(_mm_extract_epi64(firstLanes, 1)), 0});
  std::uint16_t place = kWordLookup.slots[slot];
  for (;;) {
    const __m256i entryKey =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(EntryAt(place).folded.data()));
    const unsigned differs = _mm256_cmpneq_epi64_mask(entryKey, folded);
    if ((differs & -unsigned{place != 0}) == 0) break;
    slot = (slot + 1) % WordLookupTable::kSlotCount;
    place = kWordLookup.slots[slot];
  }
  const KnownWord& found = EntryAt(place);
  if (options.OptFirst && CapitalisesFirstLetterOnly(found, word, converted, options)) [[unlikely]]
    return true;
  const __m256i spelling = _mm256_loadu_si256(
      reinterpret_cast<const __m256i*>(found.spellings[options.OptUppercase].data()));
  _mm256_mask_storeu_epi8(converted, found.spelledBytes, spelling);
  return place != 0;
}
#else
inline bool SpellTableWordWide(const char* word, char* converted, std::size_t length,
                               const CaseOptions& options) {
  return SpellTableWord(word, converted, length, options);
}
inline bool SpellTableWordAvx512(const char* word, char* converted, std::size_t length,
                                 CaseOptions options) {
  return SpellTableWord(word, converted, length, options);
}
#endif

/// How a block's words are converted: in 8-byte lanes, or with AVX2 or AVX-512 vectors.
enum class WordPath { Lanes, Avx2, Avx512 };

/// The spelling of a word on `kPath`, which the caller's code must be compiled for.
template <WordPath kPath>
[[gnu::always_inline]] inline bool SpellTableWordOn(const char* word, char* converted,
                                                    std::size_t length,
                                                    const CaseOptions& options) {
  if constexpr (kPath == WordPath::Avx512) {
    return SpellTableWordAvx512(word, converted, length, options);
  } else if constexpr (kPath == WordPath::Avx2) {
    return SpellTableWordWide(word, converted, length, options);
  } else {
    return SpellTableWord(word, converted, length, options);
  }
}
