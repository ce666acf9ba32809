// The fast word lookup: the same answer as ClassifyBySearch for every word, from one probe of a
// small hash table for almost every word. A word is taken as three 8-byte lanes, its bytes
// folded so that letter case does not matter and zero past its end; an entry also holds its
// formal spelling and its capitals in lanes, so that the scanner can write either over the word
// with three stores. The hot functions are inline, and the table they read is declared here, so
// that they compile into the scanner's loop.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "convert/case_rules.h"
#include "convert/word_tables.h"

/// How far the lookup reads from the start of a word: its lanes.
inline constexpr std::size_t kLookupReach = 24;

/// FindKnownWord takes the lengths below this; a longer word is unknown, and is passed as
/// kMaskedLengths - 1 long.
inline constexpr std::size_t kMaskedLengths = 65;

using WordLanes = std::array<std::uint64_t, kLookupReach / 8>;

/// An entry of the lookup.
struct KnownWord {
  WordLanes folded;  ///< The key: the word folded, zero past its end.
  /// Zero (all ones in the entry of unknown words): the fourth lane of a 32-byte key, which a
  /// word longer than the lanes fills and so matches no entry.
  std::uint64_t foldedEnd;
  /// [0] the spelling without -U, the formal one; [1] the spelling under -U: in capitals for a
  /// reserved word, else the formal one. Zero past the word's end, and all zero in the entry of
  /// unknown words.
  std::array<WordLanes, 2> spellings;
  /// The bytes of the lanes that a spelling leaves as they are: all past the word's end, and
  /// all of them for an unknown word.
  WordLanes kept;
  /// Bit i: byte i of a word is spelled by this entry; the bits of the word's length, none for
  /// an unknown word. A mask for AVX-512's byte stores.
  std::uint32_t spelledBytes;
  std::uint16_t ident;  ///< Its position in IdentTable, or kNoIdent.
  bool reserved;
};
static_assert(sizeof(KnownWord) % 8 == 0, "entries stand at multiples of 8 bytes");

/// The ident of the entry that FindKnownWord returns for an unknown word.
inline constexpr std::uint16_t kNoIdent = 0xFFFF;

/// The table behind the lookup, built at compile time.
struct WordLookupTable {
  static constexpr unsigned kSlotBits = 13;  // a twelfth full: most words end at their first slot
  static constexpr std::size_t kSlotCount = std::size_t{1} << kSlotBits;
  /// 0 for an empty slot, else the place of an entry: its offset in entries in units of 8 bytes,
  /// so that a lookup finds its address without a multiplication. entries[0] is the entry of
  /// unknown words, whose key no word matches.
  std::array<std::uint16_t, kSlotCount> slots;
  std::array<KnownWord, 1 + kIdentCount> entries;
  /// For every length, the masks that keep that many bytes of the lanes (all from 24 on).
  std::array<WordLanes, kMaskedLengths> laneMasks;
  /// For every length, the bits that fold that many bytes of the lanes (FoldLane).
  std::array<WordLanes, kMaskedLengths> foldBits;
  std::size_t longestProbe;
};

extern const WordLookupTable kWordLookup;

/// The place of entries[index], as a slot holds it.
constexpr std::uint16_t EntryPlace(std::size_t index) {
  return static_cast<std::uint16_t>(index * sizeof(KnownWord) / 8);
}

/// The entry at `place` (0, or what a slot holds).
inline const KnownWord& EntryAt(std::uint16_t place) {
  return *reinterpret_cast<const KnownWord*>(
      reinterpret_cast<const char*>(kWordLookup.entries.data()) + 8 * std::size_t{place});
}

/// Folds a lane of word characters by setting bit 5 of every byte: "A".."Z" meet "a".."z",
/// digits keep their values and "_" becomes 0x7F, which no other word character does.
constexpr std::uint64_t FoldLane(std::uint64_t lane) {
  return lane | 0x2020202020202020u;
}

/// The slot where the search for a folded key starts. It mixes the first two lanes only (the
/// third holds the end of a long word, which only a few known words have), with few operations,
/// since every word waits for it.
constexpr std::size_t LookupSlot(const WordLanes& folded) {
  const std::uint64_t mixed = (folded[0] ^ std::rotl(folded[1], 29)) * 0xD6E8FEB86659FD93u;
  return static_cast<std::size_t>(mixed >> (64 - WordLookupTable::kSlotBits));
}

/// The entry of the word of `length` (below kMaskedLengths) word characters whose first
/// kLookupReach bytes (with whatever follows the word) are `raw`; for an unknown word, the entry
/// with ident kNoIdent.
inline const KnownWord& FindKnownWord(const WordLanes& raw, std::size_t length) {
  const WordLanes& masks = kWordLookup.laneMasks[length];
  const WordLanes& foldBits = kWordLookup.foldBits[length];
  // FoldLane(raw) & masks, with the folding bits taken from the table like the masks.
  const WordLanes folded = {(raw[0] & masks[0]) | foldBits[0], (raw[1] & masks[1]) | foldBits[1],
                            (raw[2] & masks[2]) | foldBits[2]};
  // Zero when the search ends at `place`: an empty slot (place 0), or the word's entry.
  const auto goesOn = [&folded](std::uint16_t place) {
    const WordLanes& key = EntryAt(place).folded;
    const std::uint64_t differs =
        (key[0] ^ folded[0]) | (key[1] ^ folded[1]) | (key[2] ^ folded[2]);
    return differs & -std::uint64_t{place != 0};
  };
  // The first slot decides almost every word: it is empty (an unknown word) or holds the word.
  // Both are tested as one number, without a branch between them (whether a word is known is up
  // to the text); the loop's one branch goes on only past a slot that another word holds, which
  // the sparse table keeps rare. A longer word than any entry matches none: its key has word
  // characters where every entry's has zeros.
  std::size_t slot = LookupSlot(folded);
  std::uint16_t place = kWordLookup.slots[slot];
  while (goesOn(place) != 0) {
    slot = (slot + 1) % WordLookupTable::kSlotCount;
    place = kWordLookup.slots[slot];
  }
  return EntryAt(place);
}

/// What the tables know of the word of `length` word characters at `word` (kLookupReach bytes
/// from it must be readable).
WordKnowledge LookupWord(const char* word, std::size_t length);
