// The lookup of a run's project words, built at run time: the engine asks it before the built-in
// table, so a project word is known exactly as a table identifier is (or a reserved word, for
// the dialect's), whatever its length up to kLongestDeclaredName. It is read only while
// conversions run, so any number of them may share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/case_rules.h"
#include "convert/project_words.h"

class ProjectLookup {
 public:
  /// A lookup of `words` (each spelled once in any letter case).
  explicit ProjectLookup(const std::vector<ProjectWord>& words);

  /// What the project knows of the `length` word characters at `word`; an empty spelling when
  /// the word is no project word. Inline up to the filter, which turns most words away.
  WordKnowledge Find(const char* word, std::size_t length) const {
    if (length > longest_) return {};
    const std::uint64_t hash = Hash(word, length);
    const std::size_t bit = (hash >> 40) & filterMask_;
    if ((filter_[bit / 64] >> (bit % 64) & 1) == 0) return {};
    return FindHashed(word, length, hash);
  }

  /// The length of the longest project word, 0 when there is none.
  std::size_t Longest() const { return longest_; }

 private:
  // A multiply by 33 per byte (a shift and an add) and one strong mix at the end: most words are
  // short, and this runs for every word of the text.
  static std::uint64_t Hash(const char* word, std::size_t length) {
    std::uint64_t hash = length;
    for (std::size_t i = 0; i < length; ++i) {
      // Bit 5 folds the letters; word characters stay distinct ("_" becomes 0x7F).
      hash = hash * 33 + (static_cast<unsigned char>(word[i]) | 0x20u);
    }
    hash *= 0x9E3779B97F4A7C15u;
    return hash ^ (hash >> 29);
  }

  WordKnowledge FindHashed(const char* word, std::size_t length, std::uint64_t hash) const;

  // A slot holds the upper half of its word's hash, so that another word seldom needs to look
  // at the word itself; word 0 marks an empty slot.
  struct Slot {
    std::uint32_t fingerprint = 0;
    std::uint32_t word = 0;  // 1 + an index into words_
  };

  std::vector<ProjectWord> words_;
  // One bit per hash, eight times as many bits as words: small enough to stay in the cache, it
  // turns most words that are not project words away before they reach the slots.
  std::vector<std::uint64_t> filter_;
  std::size_t filterMask_ = 0;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t longest_ = 0;
};
