// This file implements the index of a file's names: open addressing over keys made of a name's
// folded hash and where it is looked for (a region, as a name or a member; a type), at most half
// full, each slot naming the first declaration of its key.
#include "convert/file_scopes.h"

#include <algorithm>
#include <bit>

#include "convert/word_hash.h"
#include "convert/word_tables.h"

void FileScopes::BuildIndex() {
  const std::size_t count = declarations.size();
  std::vector<std::uint64_t> hashes(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name = NameOf(declarations[i]);
    hashes[i] = FoldedWordHash(name.data(), name.size());
    longest_ = std::max(longest_, name.size());
  }
  // The distinct hashes, through a set at most half full (0 marks an empty place; a hash 0 is
  // kept apart): no sort of all of them.
  nameHashes_.clear();
  {
    thread_local std::vector<std::uint64_t> seen;
    seen.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * count)), 0);
    const std::size_t seenMask = seen.size() - 1;
    bool zero = false;
    for (const std::uint64_t hash : hashes) {
      if (hash == 0) {
        if (!zero) nameHashes_.push_back(hash);
        zero = true;
        continue;
      }
      std::size_t place = (hash ^ hash >> 29) & seenMask;
      while (seen[place] != 0 && seen[place] != hash)
        place = (place + 1) & seenMask;
      if (seen[place] == 0) {
        seen[place] = hash;
        nameHashes_.push_back(hash);
      }
    }
  }
  filter_ = NameFilter(nameHashes_.size());
  for (const std::uint64_t hash : nameHashes_)
    filter_.Add(hash);
  const std::size_t slotCount = std::bit_ceil(std::max<std::size_t>(16, 4 * count));
  slots_.assign(slotCount, {});
  mask_ = slotCount - 1;
  const auto insert = [this](std::uint64_t key, std::uint32_t declaration, Within within,
                             std::uint32_t index) {
    const std::string_view name = NameOf(declarations[declaration]);
    if (FindKeyed(key, name.data(), name.size(), within, index) != kNoIndex) return;
    std::size_t slot = key & mask_;
    while (slots_[slot].declaration != kNoIndex)
      slot = (slot + 1) & mask_;
    slots_[slot] = {static_cast<std::uint32_t>(key >> 32), declaration};
  };
  ownPlaces_.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    const Declaration& declaration = declarations[i];
    const bool member = declaration.kind == DeclarationKind::Member;
    const Within within = member ? Within::RegionMember : Within::Region;
    insert(KeyOf(hashes[i], within, declaration.region), i, within, declaration.region);
    if (member && declaration.owner != kNoIndex) {
      insert(KeyOf(hashes[i], Within::Type, declaration.owner), i, Within::Type, declaration.owner);
    }
    if (declaration.source == 0 && declaration.repeats == kNoIndex) ownPlaces_.push_back(i);
  }
  // Mostly in order already: they are made in the order they stand.
  const auto placeOf = [this](std::uint32_t i) { return declarations[i].at; };
  if (!std::ranges::is_sorted(ownPlaces_, {}, placeOf)) {
    std::ranges::stable_sort(ownPlaces_, {}, placeOf);
  }
  if (!std::ranges::is_sorted(includedPlaces)) std::ranges::sort(includedPlaces);
}

void FileScopes::ClearKeepingRoom() {
  letters.clear();
  sources.clear();
  sourceKeys.clear();
  regions.clear();
  declarations.clear();
  types.clear();
  uses.clear();
  includes.clear();
  includedPlaces.clear();
  library = false;
  isUnit = false;
  unitName = {};
  interfaceEnd = kEndOfFile;
  if (!slots_.empty()) filter_ = NameFilter();  // only an index made its own
  slots_.clear();
  mask_ = 0;
  ownPlaces_.clear();
  nameHashes_.clear();
  longest_ = 0;
}

std::uint32_t FileScopes::DeclarationAt(std::uint32_t source, SourceOffset at) const {
  const auto found = std::ranges::lower_bound(includedPlaces, IncludedPlace{source, at, 0});
  return found != includedPlaces.end() && found->source == source && found->at == at
             ? found->declaration
             : kNoIndex;
}

std::uint32_t FileScopes::FindKeyed(std::uint64_t key, const char* word, std::size_t length,
                                    Within within, std::uint32_t index) const {
  if (slots_.empty()) return kNoIndex;
  const auto fingerprint = static_cast<std::uint32_t>(key >> 32);
  for (std::size_t slot = key & mask_; slots_[slot].declaration != kNoIndex;
       slot = (slot + 1) & mask_) {
    if (slots_[slot].fingerprint != fingerprint) continue;
    const Declaration& found = declarations[slots_[slot].declaration];
    const bool member = found.kind == DeclarationKind::Member;
    const bool sameScope = within == Within::Type ? member && found.owner == index
                                                  : found.region == index &&
                                                        member == (within == Within::RegionMember);
    const std::string_view name = NameOf(found);
    if (sameScope && name.size() == length && EqualIgnoringCase(name, {word, length})) {
      return slots_[slot].declaration;
    }
  }
  return kNoIndex;
}

std::uint32_t FileScopes::FindInRegion(std::uint64_t hash, const char* word, std::size_t length,
                                       std::uint32_t region, bool member) const {
  if (length > longest_) return kNoIndex;
  const Within within = member ? Within::RegionMember : Within::Region;
  return FindKeyed(KeyOf(hash, within, region), word, length, within, region);
}

std::uint32_t FileScopes::FindMemberOf(std::uint64_t hash, const char* word, std::size_t length,
                                       std::uint32_t type) const {
  if (length > longest_) return kNoIndex;
  return FindKeyed(KeyOf(hash, Within::Type, type), word, length, Within::Type, type);
}

std::uint32_t FileScopes::DeclaredAt(SourceOffset at, std::size_t& hint) const {
  const auto placeOf = [this](std::uint32_t i) { return declarations[i].at; };
  const std::size_t count = ownPlaces_.size();
  // The hint is the first place at or after the last one asked. From there a few steps on find
  // the next answer; a place asked before the last, or far after it, is searched for.
  constexpr std::size_t kSteps = 8;
  std::size_t steps = 0;
  if (hint > count || (hint > 0 && placeOf(ownPlaces_[hint - 1]) >= at)) {
    steps = kSteps;
    hint = 0;
  }
  while (hint < count && placeOf(ownPlaces_[hint]) < at && steps < kSteps) {
    ++hint;
    ++steps;
  }
  if (steps == kSteps) {
    hint = static_cast<std::size_t>(
        std::ranges::lower_bound(ownPlaces_.begin() + static_cast<std::ptrdiff_t>(hint),
                                 ownPlaces_.end(), at, {}, placeOf) -
        ownPlaces_.begin());
  }
  return hint < count && placeOf(ownPlaces_[hint]) == at ? ownPlaces_[hint] : kNoIndex;
}

std::uint32_t FileScopes::InnermostRegion(SourceOffset at, SourceOffset* until) const {
  // The last region that begins at or before `at`, or the closest of its enclosing regions that
  // still holds it: regions nest, and those that begin later lie inside one that holds it.
  const auto after = std::ranges::upper_bound(regions, at, {}, &ScopeRegion::begin);
  std::uint32_t region = 0;
  if (after != regions.begin()) {
    region = static_cast<std::uint32_t>(after - regions.begin() - 1);
    while (region != 0 && !Holds(region, at))
      region = regions[region].parent;
  }
  if (until != nullptr) {
    *until = regions[region].end;
    if (after != regions.end()) *until = std::min(*until, after->begin);
  }
  return region;
}
