// This file implements the project words' lookup: open addressing over a hash of the words with
// their letters folded, at most half full, so that a word that is not there (most words) meets
// an empty slot after a probe or two.
#include "convert/project_lookup.h"

#include <algorithm>
#include <bit>

#include "convert/word_tables.h"

std::uint64_t ProjectLookup::Hash(const char* word, std::size_t length) {
  std::uint64_t hash = 0xCBF29CE484222325u ^ length;
  for (std::size_t i = 0; i < length; ++i) {
    hash = (hash ^ static_cast<unsigned char>(UpperAscii(word[i]))) * 0x100000001B3u;
  }
  return hash ^ (hash >> 29);
}

ProjectLookup::ProjectLookup(const std::vector<ProjectWord>& words) : words_(words) {
  const std::size_t slotCount = std::bit_ceil(std::max<std::size_t>(16, 2 * words_.size()));
  slots_.assign(slotCount, 0);
  mask_ = slotCount - 1;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const std::string& spelling = words_[i].spelling;
    longest_ = std::max(longest_, spelling.size());
    std::size_t slot = Hash(spelling.data(), spelling.size()) & mask_;
    while (slots_[slot] != 0)
      slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

WordKnowledge ProjectLookup::Find(const char* word, std::size_t length) const {
  if (length > longest_) return {};
  for (std::size_t slot = Hash(word, length) & mask_; slots_[slot] != 0;
       slot = (slot + 1) & mask_) {
    const ProjectWord& entry = words_[slots_[slot] - 1];
    if (entry.spelling.size() == length &&
        std::equal(word, word + length, entry.spelling.begin(),
                   [](char a, char b) { return UpperAscii(a) == UpperAscii(b); })) {
      return {entry.spelling, entry.reserved};
    }
  }
  return {};
}
