// This file builds the lookup table at compile time from the word tables, and checks there that
// its longest probe sequence stays short.
#include "convert/word_lookup.h"

#include <bit>
#include <cstring>

namespace {

// The lanes that memcpy loads at run time put a word's first byte in the low bits, as
// PackAtCompileTime does, so the compile-time keys match only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "lanes are loaded with memcpy");
// Each known word leaves a zero byte in its key, which a longer word of the text fills with a
// folded, nonzero character, so the longer word matches no key.
static_assert(kLongestKnownWord < kLookupReach, "a longer word matches no key");

// No folded word character reaches 0xFF, so a key of all ones matches no word.
constexpr std::uint64_t kNoLane = ~std::uint64_t{0};  // folded word characters are below 0x80

// Capitals by clearing bit 5 where bit 6 is set: "a".."z" become "A".."Z", other word
// characters and the zero padding stay.
constexpr std::uint64_t UpperLane(std::uint64_t lane) {
  // For example, "a" (0x61) has bit 6 set, which clears bit 5 and gives "A" (0x41), while "1"
  // (0x31) has bit 6 clear and stays.
  return lane & ~((lane >> 1) & 0x2020202020202020u);
}

constexpr WordLanes PackAtCompileTime(std::string_view word) {
  WordLanes lanes{};
  for (std::size_t i = 0; i < word.size(); ++i) {
    lanes[i / 8] |= std::uint64_t{static_cast<unsigned char>(word[i])} << (8 * (i % 8));
  }
  return lanes;
}

constexpr WordLookupTable BuildTable() {
  WordLookupTable table{};
  for (std::size_t length = 0; length < kMaskedLengths; ++length) {
    // For length 10, lane 0's mask is all ones, lane 1 keeps its low two bytes and lane 2 keeps
    // none; the folding bits sit in the same bytes.
    for (std::size_t i = 0; i < std::min(length, kLookupReach); ++i) {
      table.laneMasks[length][i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
      table.foldBits[length][i / 8] |= std::uint64_t{0x20} << (8 * (i % 8));
    }
  }
  // Entry 0 keeps every byte and spells none, so an unknown word is written back unchanged.
  table.entries[0] = {
      {kNoLane, kNoLane, kNoLane}, kNoLane, {}, {kNoLane, kNoLane, kNoLane}, 0, kNoIdent, false};
  std::size_t count = 1;
  for (std::size_t i = 0; i < kIdentCount; ++i) {
    const WordLanes spelling = PackAtCompileTime(IdentTable[i]);
    const WordLanes& masks = table.laneMasks[IdentTable[i].size()];
    const WordLanes folded = {FoldLane(spelling[0]) & masks[0], FoldLane(spelling[1]) & masks[1],
                              FoldLane(spelling[2]) & masks[2]};
    std::size_t slot = LookupSlot(folded);
    std::size_t probe = 1;
    bool duplicate = false;
    while (table.slots[slot] != 0) {
      const std::size_t index = table.slots[slot] * 8 / sizeof(KnownWord);
      // Words that differ only in case fold to the same key, so only the first in IdentTable gets
      // an entry.
      if (table.entries[index].folded == folded) duplicate = true;  // "ArcTan" twice
      slot = (slot + 1) % WordLookupTable::kSlotCount;
      ++probe;
    }
    if (duplicate) continue;
    // The binary search needs ReservedTable sorted by UpperLess.
    const bool reserved = std::ranges::binary_search(ReservedTable, IdentTable[i], UpperLess);
    const WordLanes upper = {UpperLane(spelling[0]), UpperLane(spelling[1]),
                             UpperLane(spelling[2])};
    const WordLanes kept = {~masks[0], ~masks[1], ~masks[2]};
    table.entries[count] = {folded,
                            0,
                            {spelling, reserved ? upper : spelling},
                            kept,
                            (std::uint32_t{1} << IdentTable[i].size()) - 1,
                            static_cast<std::uint16_t>(i),
                            reserved};
    table.slots[slot] = EntryPlace(count++);
    table.longestProbe = std::max(table.longestProbe, probe);
  }
  return table;
}

}  // namespace

constexpr WordLookupTable kWordLookup = BuildTable();
static_assert(kWordLookup.longestProbe <= 4, "the hash spreads the words well");
static_assert(kIdentCount * sizeof(KnownWord) / 8 <= 0xFFFF, "every place fits a slot");

WordKnowledge LookupWord(const char* word, std::size_t length) {
  WordLanes raw;
  std::memcpy(raw.data(), word, kLookupReach);
  // Clamping the length keeps the laneMasks index in range, and any length of 24 or more uses full
  // masks anyway.
  const KnownWord& found = FindKnownWord(raw, std::min(length, kMaskedLengths - 1));
  return found.ident == kNoIdent ? WordKnowledge{}
                                 : WordKnowledge{IdentTable[found.ident], found.reserved};
}
