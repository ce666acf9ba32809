// This file implements the project words' lookup: open addressing over a hash of the words with
// their letters folded, at most a quarter full, so that a word that is not there (most words)
// meets an empty slot at once, without reading any project word.
#include "convert/project_lookup.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "convert/word_tables.h"

ProjectLookup::ProjectLookup(const std::vector<ProjectWord>& words) : words_(words) {
  const std::size_t slotCount = std::bit_ceil(std::max<std::size_t>(16, 4 * words_.size()));
  slots_.assign(slotCount, {});
  mask_ = slotCount - 1;
  const std::size_t filterBits = std::bit_ceil(std::max<std::size_t>(64, 8 * words_.size()));
  filter_.assign(filterBits / 64, 0);
  filterMask_ = filterBits - 1;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const std::string& spelling = words_[i].spelling;
    longest_ = std::max(longest_, spelling.size());
    const std::uint64_t hash = FoldedWordHash(spelling.data(), spelling.size());
    const std::size_t bit = (hash >> 40) & filterMask_;
    filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    std::size_t slot = hash & mask_;
    while (slots_[slot].word != 0)
      slot = (slot + 1) & mask_;
    slots_[slot] = {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(i + 1)};
  }
}

const ProjectWord* ProjectLookup::FindEntry(const char* word, std::size_t length,
                                            std::uint64_t hash) const {
  if (length > longest_) return nullptr;
  const auto fingerprint = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t slot = hash & mask_; slots_[slot].word != 0; slot = (slot + 1) & mask_) {
    if (slots_[slot].fingerprint != fingerprint) continue;
    const ProjectWord& entry = words_[slots_[slot].word - 1];
    if (entry.spelling.size() == length && EqualIgnoringCase({word, length}, entry.spelling)) {
      return &entry;
    }
  }
  return nullptr;
}

WordKnowledge ProjectLookup::FindHashed(const char* word, std::size_t length,
                                        std::uint64_t hash) const {
  const ProjectWord* entry = FindEntry(word, length, hash);
  if (entry == nullptr) return {};
  return {entry->spelling, entry->reserved, entry->objectPascalOnly};
}
