// A filter over names by their folded hash (word_hash.h), which the scope resolver asks before
// it looks a word up: it may hold a name it was not given (about one in seventy), and never
// misses one it was. Sixteen bits a name, two of them set for each.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class NameFilter {
 public:
  /// A filter sized for `names` names.
  explicit NameFilter(std::size_t names = 0)
      : bits_(std::bit_ceil(std::max<std::size_t>(1024, 16 * names)) / 64, 0),
        mask_(bits_.size() * 64 - 1) {}

  void Add(std::uint64_t hash) {
    for (const std::size_t bit : {(hash >> 40) & mask_, (hash >> 16) & mask_})
      bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }

  bool MayHold(std::uint64_t hash) const {
    const std::size_t bit = (hash >> 40) & mask_, other = (hash >> 16) & mask_;
    return (bits_[bit / 64] >> (bit % 64) & bits_[other / 64] >> (other % 64) & 1) != 0;
  }

 private:
  std::vector<std::uint64_t> bits_;
  std::size_t mask_;
};
