// The hash of a word with its letters folded, which every run-time lookup of words shares: the
// project words' lookup and the scope tables of the declarations. A word is hashed once and the
// hash asks every table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

/// The hash of a word of `length` bytes from its 8-byte lanes (`load(at)` gives the bytes from
/// `at` on; those past the word are dropped), its letters folded by bit 5, which keeps word
/// characters distinct ("_" becomes 0x7F): one multiply per lane, and most words fit one lane.
template <typename Load>
[[gnu::always_inline]] inline std::uint64_t FoldedWordHash(std::size_t length, const Load& load) {
  std::uint64_t hash = length * 0x9E3779B97F4A7C15u;
  for (std::size_t at = 0; at < length; at += 8) {
    const std::size_t left = length - at;
    const std::uint64_t kept = left >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * left) - 1;
    hash = (hash ^ ((load(at) | 0x2020202020202020u) & kept)) * 0xC2B2AE3D27D4EB4Fu;
    hash ^= hash >> 31;
  }
  hash *= 0x9E3779B97F4A7C15u;
  return hash ^ (hash >> 29);
}

/// The hash of the `length` bytes at `word`, reading none past them.
inline std::uint64_t FoldedWordHash(const char* word, std::size_t length) {
  return FoldedWordHash(length, [word, length](std::size_t at) {
    std::uint64_t lane = 0;
    std::memcpy(&lane, word + at, std::min<std::size_t>(8, length - at));
    return lane;
  });
}

/// The same for a word after which at least 8 bytes may be read, in whole 8-byte loads.
inline std::uint64_t FoldedWordHashPadded(const char* word, std::size_t length) {
  return FoldedWordHash(length, [word](std::size_t at) {
    std::uint64_t lane;
    std::memcpy(&lane, word + at, 8);
    return lane;
  });
}
