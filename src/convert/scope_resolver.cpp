// This file implements the resolution of a word through the layers of scopes a file sees, the
// filter over all their names, and the tally of what was resolved.
#include "convert/scope_resolver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string>

#include "convert/declarations.h"
#include "convert/word_tables.h"

namespace {

// How far the ancestors of a method's type are followed.
constexpr std::size_t kDeepestAncestry = 16;

// Wraps declaration `index` of `scopes` as a resolution. The spelling is the declared name's
// letters, and the second knowledge field, which Listed fills from the entry's reserved flag, is
// false. The origin records the file and index, which OriginText and SpellingTally read back.
Resolution Declared(const FileScopes& scopes, std::uint32_t index) {
  return {{scopes.NameOf(scopes.declarations[index]), false},
          {WordOrigin::Kind::Declaration, &scopes, index, nullptr}};
}

// Spelling and flags come from the list or dialect entry. The origin holds only the entry pointer,
// with no file and kNoIndex, so SpellingTally keys such uses on the entry itself.
Resolution Listed(const ProjectWord& word, WordOrigin::Kind kind) {
  return {{word.spelling, word.reserved, word.objectPascalOnly}, {kind, nullptr, kNoIndex, &word}};
}

// The innermost declaration of `word` (a member with `member`) in region `innermost` of `scopes`
// and the regions around it, walking out; kNoIndex when none.
std::uint32_t InRegionsFrom(const FileScopes& scopes, std::string_view word, std::uint64_t hash,
                            std::uint32_t innermost, bool member) {
  if (!scopes.Filter().MayHold(hash)) return kNoIndex;
  // The loop has no end test of its own: it follows parents out from `innermost` and stops after
  // region 0. For example, innermost 5 with parent 2, whose parent is 0, searches 5, 2 and 0 in
  // that order, and the first hit wins.
  for (std::uint32_t region = innermost;; region = scopes.regions[region].parent) {
    const std::uint32_t found = scopes.FindInRegion(hash, word.data(), word.size(), region, member);
    if (found != kNoIndex) return found;
    if (region == 0) return kNoIndex;
  }
}

// The same from the regions that hold `at`.
std::uint32_t InRegionsHolding(const FileScopes& scopes, std::string_view word, std::uint64_t hash,
                               SourceOffset at, bool member) {
  return InRegionsFrom(scopes, word, hash, scopes.InnermostRegion(at), member);
}

}  // namespace

// A declaration reads as its source name and line, such as "p.pas:3", with "library " in front
// when its FileScopes is a library's. A list or dialect entry carries its text already, and no
// origin gives an empty string.
std::string OriginText(const WordOrigin& origin) {
  switch (origin.kind) {
    case WordOrigin::Kind::Declaration: {
      const Declaration& declaration = origin.scopes->declarations[origin.declaration];
      std::string text = origin.scopes->library ? "library " : "";
      return text + origin.scopes->sources[declaration.source] + ':' +
             std::to_string(declaration.line);
    }
    case WordOrigin::Kind::List:
    case WordOrigin::Kind::Dialect:
      return origin.word->origin;
    case WordOrigin::Kind::None:
      break;
  }
  return {};
}

void SpellingTally::Count(std::string_view word, const Resolution& resolution) {
  const WordOrigin& origin = resolution.origin;
  Key key{origin.word, 0};
  if (origin.kind == WordOrigin::Kind::Declaration) {
    // A body's parameter counts for the heading's that it repeats.
    const std::uint32_t repeats = origin.scopes->declarations[origin.declaration].repeats;
    key = {origin.scopes, repeats != kNoIndex ? repeats : origin.declaration};
  }
  // try_emplace inserts only for a new key, so the stored resolution is the first one counted for
  // that origin, and later uses add only to its counts.
  auto& [resolved, counts] = entries_.try_emplace(key, resolution, Counts{}).first->second;
  // The use is converted in a copy, as these options would spell it, and then compared with its
  // letters as written; a word longer than the buffer is copied only up to the buffer's length.
  std::array<char, kLongestDeclaredName> converted;
  const std::size_t length = std::min(word.size(), converted.size());
  std::copy_n(word.begin(), length, converted.begin());
  ApplyCaseRules({converted.data(), length}, resolution.knowledge, options_);
  if (std::string_view(converted.data(), length) == word) {
    ++counts.kept;
    return;
  }
  ++counts.changed;
  // lastFile starts at all ones, so the first changed use of an origin counts its file and later
  // changes in the same file do not. A file where every use kept its letters adds nothing to
  // files.
  if (counts.lastFile != file_) {
    counts.lastFile = file_;
    ++counts.files;
  }
}

// An origin already here keeps its own resolution and takes the other's counts. Files are summed
// as each tally counted them, without comparing which files those were.
void SpellingTally::Merge(const SpellingTally& other) {
  for (const auto& [key, entry] : other.entries_) {
    auto& [resolved, counts] = entries_.try_emplace(key, entry.first, Counts{}).first->second;
    counts.changed += entry.second.changed;
    counts.kept += entry.second.kept;
    counts.files += entry.second.files;
  }
}

// A layer with more names than this is asked through its own filter.
constexpr std::size_t kLargeLayer = 4096;

// Collects the includers' and units' scopes, drops each one with more than kLargeLayer names,
// sizes the filter by the names left plus the lists' and dialect's words, then adds every hash.
// The own file stays out, because its filter is asked on its own. For example, an includer with
// 100 names, a unit with 5000 and a list of 20 words give a filter for 120 names, and the unit is
// asked through its own filter.
std::shared_ptr<const NameFilter> ScopeResolver::SharedNames(const ScopeLayers& layers,
                                                             const ProjectLookup* lists,
                                                             const ProjectLookup* dialect) {
  std::vector<const FileScopes*> others;
  for (const IncluderPlace& includer : layers.includers)
    others.push_back(includer.scopes);
  for (const UnitLayer& unit : layers.units)
    others.push_back(unit.scopes);
  // The constructor's addLarge applies the same test, so with a filter made here each layer's
  // names are asked through exactly one filter.
  std::erase_if(others,
                [](const FileScopes* scopes) { return scopes->NameHashes().size() > kLargeLayer; });
  std::size_t names = 0;
  for (const FileScopes* scopes : others)
    names += scopes->NameHashes().size();
  for (const ProjectLookup* lookup : {lists, dialect})
    names += lookup != nullptr ? lookup->Words().size() : 0;
  auto filter = std::make_shared<NameFilter>(names);
  for (const FileScopes* scopes : others) {
    for (const std::uint64_t hash : scopes->NameHashes())
      filter->Add(hash);
  }
  for (const ProjectLookup* lookup : {lists, dialect}) {
    if (lookup == nullptr) continue;
    for (const ProjectWord& word : lookup->Words())
      filter->Add(FoldedWordHash(word.spelling.data(), word.spelling.size()));
  }
  return filter;
}

// Afterwards shared_[0] always exists. others_ holds the shared filters after it plus the large
// layers' own filters. longest_ is the longest name any layer, list or dialect may know, so longer
// words skip every lookup.
ScopeResolver::ScopeResolver(ScopeLayers layers, const ProjectLookup* lists,
                             const ProjectLookup* dialect,
                             std::vector<std::shared_ptr<const NameFilter>> shared)
    : layers_(std::move(layers)),
      lists_(lists),
      dialect_(dialect),
      own_(layers_.own != nullptr ? &layers_.own->Filter() : nullptr),
      shared_(std::move(shared)) {
  // MayKnow reads shared_[0] without a check, so a filter is made here when the caller gave none.
  if (shared_.empty()) shared_.push_back(SharedNames(layers_, lists, dialect));
  for (std::size_t more = 1; more < shared_.size(); ++more)
    others_.push_back(shared_[more].get());
  const auto addLarge = [this](const FileScopes* scopes) {
    if (scopes->NameHashes().size() > kLargeLayer) others_.push_back(&scopes->Filter());
  };
  for (const IncluderPlace& includer : layers_.includers)
    addLarge(includer.scopes);
  for (const UnitLayer& unit : layers_.units)
    addLarge(unit.scopes);
  const auto longest = [this](const FileScopes* scopes) {
    if (scopes != nullptr) longest_ = std::max(longest_, scopes->Longest());
  };
  longest(layers_.own);
  for (const IncluderPlace& includer : layers_.includers)
    longest(includer.scopes);
  for (const UnitLayer& unit : layers_.units)
    longest(unit.scopes);
  for (const ProjectLookup* lookup : {lists_, dialect_}) {
    if (lookup != nullptr) longest_ = std::max(longest_, lookup->Longest());
  }
  // Where an includer read this file's text in place of a directive.
  std::string_view ownKey;
  if (layers_.own != nullptr && !layers_.own->sourceKeys.empty()) {
    ownKey = layers_.own->sourceKeys[0];
  }
  for (const IncluderPlace& includer : layers_.includers) {
    // An entry is added even when it stays empty, so includerSources_[i] stays beside
    // layers_.includers[i], as DeclaredHereByIncluder expects.
    std::vector<std::uint32_t>& sources = includerSources_.emplace_back();
    // Source 0 is never compared. Each later source of the includer whose key equals this file's
    // first key is one place where the includer reads this file.
    for (std::uint32_t source = 1; !ownKey.empty() && source < includer.scopes->sourceKeys.size();
         ++source) {
      if (includer.scopes->sourceKeys[source] == ownKey) sources.push_back(source);
    }
  }
}

WordKnowledge ScopeResolver::FindHashed(const char* word, std::size_t length, std::uint64_t hash,
                                        SourceOffset at, bool afterDot) const {
  const Resolution resolution = ResolveHashed(word, length, hash, at, afterDot);
  if (tally_ != nullptr && !resolution.knowledge.spelling.empty()) {
    tally_->Count({word, length}, resolution);
  }
  return resolution.knowledge;
}

// Unlike FindPadded, no filter is asked and nothing is tallied; only the length limit applies
// before the full lookup.
Resolution ScopeResolver::Resolve(std::string_view word, SourceOffset at, bool afterDot) const {
  if (word.size() > longest_) return {};
  return ResolveHashed(word.data(), word.size(), FoldedWordHash(word.data(), word.size()), at,
                       afterDot);
}

// The order decides who wins: a list entry beats any declaration, even at the word's own
// declaration, and the dialect answers only when no scope does. Scopes, includers and units
// included, are asked only when there is an own file.
Resolution ScopeResolver::ResolveHashed(const char* word, std::size_t length, std::uint64_t hash,
                                        SourceOffset at, bool afterDot) const {
  if (lists_ != nullptr) {
    if (const ProjectWord* listed = lists_->FindEntry(word, length, hash)) {
      return Listed(*listed, WordOrigin::Kind::List);
    }
  }
  if (layers_.own != nullptr) {
    Resolution scoped = ResolveScoped({word, length}, hash, at, afterDot);
    if (!scoped.knowledge.spelling.empty()) return scoped;
  }
  if (dialect_ != nullptr) {
    if (const ProjectWord* known = dialect_->FindEntry(word, length, hash)) {
      return Listed(*known, WordOrigin::Kind::Dialect);
    }
  }
  return {};
}

// A one-region cache: region_ holds for places from regionFrom_ up to regionUntil_, which
// InnermostRegion fills. Both start at 0, so the first call always looks up, as does any later
// place outside the range.
std::uint32_t ScopeResolver::OwnRegion(SourceOffset at) const {
  if (at < regionFrom_ || at >= regionUntil_) {
    region_ = layers_.own->InnermostRegion(at, &regionUntil_);
    regionFrom_ = at;
  }
  return region_;
}

// A word of an include file where its includer, reading the file in place, declared that name:
// the declaration (the file read alone may miss the section or type it stands in).
Resolution ScopeResolver::DeclaredHereByIncluder(std::string_view word, std::uint64_t hash,
                                                 SourceOffset at) const {
  // Takes the declaration that one of an includer's readings of this file has at `at`, when its
  // name equals the word ignoring case. Includers whose filter rules out the hash are skipped, and
  // the first includer and source that match win.
  for (std::size_t layer = 0; layer < layers_.includers.size(); ++layer) {
    const FileScopes& scopes = *layers_.includers[layer].scopes;
    if (!scopes.Filter().MayHold(hash)) continue;
    for (const std::uint32_t source : includerSources_[layer]) {
      const std::uint32_t found = scopes.DeclarationAt(source, at);
      if (found != kNoIndex && EqualIgnoringCase(scopes.NameOf(scopes.declarations[found]), word)) {
        return Declared(scopes, found);
      }
    }
  }
  return {};
}

Resolution ScopeResolver::ResolveScoped(std::string_view word, std::uint64_t hash, SourceOffset at,
                                        bool afterDot) const {
  if (!afterDot && !layers_.includers.empty()) {
    if (Resolution here = DeclaredHereByIncluder(word, hash, at);
        !here.knowledge.spelling.empty()) {
      return here;
    }
  }
  // A name where it is declared is that declaration, whatever a region around it declares.
  const FileScopes& own = *layers_.own;
  // Most words of code are declared nowhere in the file: its filter says so before any lookup.
  const bool ownMay = own.Filter().MayHold(hash);
  // placeHint_ is the mutable hint that FileScopes::DeclaredAt takes. The declaration standing at
  // `at` may name another word, hence the name comparison below.
  if (const std::uint32_t here = ownMay ? own.DeclaredAt(at, placeHint_) : kNoIndex;
      here != kNoIndex) {
    if (EqualIgnoringCase(own.NameOf(own.declarations[here]), word)) return Declared(own, here);
  }
  const std::uint32_t innermost = OwnRegion(at);
  if (afterDot) return FindMember(word, hash, at, innermost, ownMay);
  if (Resolution bare = FindBare(word, hash, at, innermost, ownMay);
      !bare.knowledge.spelling.empty()) {
    return bare;
  }
  // In a with body, a word that is no other visible name may be a member of the record.
  for (std::uint32_t region = innermost; region != 0; region = own.regions[region].parent) {
    if (own.regions[region].kind == RegionKind::With) {
      return FindMember(word, hash, at, innermost, ownMay);
    }
  }
  return {};
}

// Own regions are searched for members from `innermost` outwards unless the own filter ruled the
// word out; after them come the includers and units.
Resolution ScopeResolver::FindMember(std::string_view word, std::uint64_t hash, SourceOffset at,
                                     std::uint32_t innermost, bool ownMay) const {
  const FileScopes& own = *layers_.own;
  if (const std::uint32_t found =
          ownMay ? InRegionsFrom(own, word, hash, innermost, true) : kNoIndex;
      found != kNoIndex) {
    return Declared(own, found);
  }
  return FindBeyondOwn(word, hash, at, true);
}

// Example, in the body of TShape.Draw: FNAME hits the method's local first, while FSIZE, which is
// no local, hits the type's FSize before the walk reaches the global fsize in region 0.
Resolution ScopeResolver::FindBare(std::string_view word, std::uint64_t hash, SourceOffset at,
                                   std::uint32_t innermost, bool ownMay) const {
  const FileScopes& own = *layers_.own;
  // Out from the innermost region; in a method's body, the members of its type come after the
  // method's own parameters and locals and before everything around the method.
  for (std::uint32_t region = innermost;; region = own.regions[region].parent) {
    if (const std::uint32_t found =
            ownMay ? own.FindInRegion(hash, word.data(), word.size(), region, false) : kNoIndex;
        found != kNoIndex) {
      return Declared(own, found);
    }
    if (own.regions[region].selfType.size > 0) {
      if (Resolution member = FindSelfMember(word, hash, region);
          !member.knowledge.spelling.empty()) {
        return member;
      }
    }
    if (region == 0) break;
  }
  return FindBeyondOwn(word, hash, at, false);
}

Resolution ScopeResolver::FindBeyondOwn(std::string_view word, std::uint64_t hash, SourceOffset at,
                                        bool member) const {
  for (const IncluderPlace& includer : layers_.includers) {
    const FileScopes& scopes = *includer.scopes;
    if (const std::uint32_t found = InRegionsHolding(scopes, word, hash, includer.at, member);
        found != kNoIndex) {
      return Declared(scopes, found);
    }
  }
  return FindInUnits(word, hash, at, member);
}

// A unit counts only from where its uses clause stands, so a word at an offset below `from` skips
// it. Only region 0 is searched, and a match that is not exported passes on to the next unit,
// which keeps implementation names hidden. The first unit in layer order that exports the name
// wins.
Resolution ScopeResolver::FindInUnits(std::string_view word, std::uint64_t hash, SourceOffset at,
                                      bool member) const {
  for (const UnitLayer& unit : layers_.units) {
    if (unit.from > at || !unit.scopes->Filter().MayHold(hash)) continue;
    const FileScopes& scopes = *unit.scopes;
    const std::uint32_t found = scopes.FindInRegion(hash, word.data(), word.size(), 0, member);
    if (found != kNoIndex && scopes.declarations[found].exported) return Declared(scopes, found);
  }
  return {};
}

// The chain runs from the method's own type to its farthest ancestor, so a member of the type
// shadows an ancestor's member of the same name.
Resolution ScopeResolver::FindSelfMember(std::string_view word, std::uint64_t hash,
                                         std::uint32_t region) const {
  for (const TypeRef& type : MethodTypes(region)) {
    const std::uint32_t found =
        type.scopes->FindMemberOf(hash, word.data(), word.size(), type.type);
    if (found != kNoIndex) return Declared(*type.scopes, found);
  }
  return {};
}

// Built once per region: the method's type and its ancestors, up to kDeepestAncestry types. It
// stops at a type already in the chain or at an ancestor that is empty or not found. References
// into an unordered_map survive later insertions, so a returned chain stays valid as other regions
// are cached. Example: TShape.Draw gives TShape in shapes.pas; TBase is not declared there, so
// FindType finds it in unit Base, and the chain is TShape, TBase.
const std::vector<ScopeResolver::TypeRef>& ScopeResolver::MethodTypes(std::uint32_t region) const {
  const auto [cached, added] = methodTypes_.try_emplace(region);
  if (!added) return cached->second;
  const FileScopes& own = *layers_.own;
  const SourceOffset at = own.regions[region].begin;
  std::vector<TypeRef>& chain = cached->second;
  TypeRef type = FindType(own.Letters(own.regions[region].selfType), at);
  while (type.scopes != nullptr && chain.size() < kDeepestAncestry &&
         std::ranges::none_of(chain, [&type](const TypeRef& seen) {
           return seen.scopes == type.scopes && seen.type == type.type;
         })) {
    chain.push_back(type);
    const std::string_view ancestor = type.scopes->Letters(type.scopes->types[type.type].ancestor);
    if (ancestor.empty()) break;
    // The ancestor is looked for beside its descendant first, then where the method is.
    const FileScopes& beside = *type.scopes;
    const std::uint32_t found =
        beside.FindInRegion(FoldedWordHash(ancestor.data(), ancestor.size()), ancestor.data(),
                            ancestor.size(), 0, false);
    // A declaration of that name beside the descendant counts only when it is a type. Otherwise,
    // or when there is none, the search starts again from the method's place.
    type = found != kNoIndex && beside.declarations[found].type != kNoIndex
               ? TypeRef{&beside, beside.declarations[found].type}
               : FindType(ancestor, at);
  }
  return chain;
}

// Searches the own regions holding `at`, then each includer at its directive, then the units'
// exported top-level names. A hit that is no type does not end the search; the next layer is
// asked. Unlike FindInUnits, units here are not limited by where their uses clause stands.
ScopeResolver::TypeRef ScopeResolver::FindType(std::string_view name, SourceOffset at) const {
  if (name.empty()) return {};
  const std::uint64_t hash = FoldedWordHash(name.data(), name.size());
  const auto typeOf = [](const FileScopes& scopes, std::uint32_t found) -> TypeRef {
    if (found == kNoIndex || scopes.declarations[found].type == kNoIndex) return {};
    return {&scopes, scopes.declarations[found].type};
  };
  const FileScopes& own = *layers_.own;
  if (const TypeRef found = typeOf(own, InRegionsHolding(own, name, hash, at, false));
      found.scopes) {
    return found;
  }
  for (const IncluderPlace& includer : layers_.includers) {
    const FileScopes& scopes = *includer.scopes;
    if (const TypeRef found =
            typeOf(scopes, InRegionsHolding(scopes, name, hash, includer.at, false));
        found.scopes) {
      return found;
    }
  }
  for (const UnitLayer& unit : layers_.units) {
    const FileScopes& scopes = *unit.scopes;
    const std::uint32_t found = scopes.FindInRegion(hash, name.data(), name.size(), 0, false);
    if (found != kNoIndex && scopes.declarations[found].exported) {
      if (const TypeRef type = typeOf(scopes, found); type.scopes) return type;
    }
  }
  return {};
}
