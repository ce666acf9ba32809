// The lookup of a run's project words, built at run time: the engine asks it before the built-in
// table, so a project word is known exactly as a table identifier is (or a reserved word, for
// the dialect's), whatever its length up to kLongestDeclaredName. It is read only while
// conversions run, so any number of them may share it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "convert/case_rules.h"
#include "convert/project_words.h"
#include "convert/word_hash.h"

class ProjectLookup {
 public:
  /// A lookup of `words` (each spelled once in any letter case).
  explicit ProjectLookup(const std::vector<ProjectWord>& words);

  /// What the project knows of the `length` word characters at `word`; an empty spelling when
  /// the word is no project word.
  WordKnowledge Find(const char* word, std::size_t length) const {
    return FindWith(word, length, [word, length](std::size_t at) {
      std::uint64_t lane = 0;
      std::memcpy(&lane, word + at, std::min<std::size_t>(8, length - at));
      return lane;
    });
  }

  /// The same for a word after which at least 8 bytes may be read (a block's slack), in whole
  /// 8-byte loads: the block scanner's way, inline up to the filter that turns most words away.
  WordKnowledge FindPadded(const char* word, std::size_t length) const {
    return FindWith(word, length, [word](std::size_t at) {
      std::uint64_t lane;
      std::memcpy(&lane, word + at, 8);
      return lane;
    });
  }

  /// The length of the longest project word, 0 when there is none.
  std::size_t Longest() const { return longest_; }

  /// The words it knows.
  const std::vector<ProjectWord>& Words() const { return words_; }

  /// The entry of the word whose folded hash (word_hash.h) is `hash`; null when it is none.
  const ProjectWord* FindEntry(const char* word, std::size_t length, std::uint64_t hash) const;

 private:
  template <typename Load>
  WordKnowledge FindWith(const char* word, std::size_t length, const Load& load) const {
    if (length > longest_) return {};
    const std::uint64_t hash = FoldedWordHash(length, load);
    const std::size_t bit = (hash >> 40) & filterMask_;
    if ((filter_[bit / 64] >> (bit % 64) & 1) == 0) return {};
    return FindHashed(word, length, hash);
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
