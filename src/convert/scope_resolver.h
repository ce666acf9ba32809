// The spelling of a word at its place in one file, as the scopes it sees give it: the resolver
// that the scanners ask, with --declared, for every word outside strings and comments, given the
// word, its offset in the file and whether it follows a ".".
//
// What a file sees (ScopeLayers): its own declarations; for a file that another file includes,
// what that file sees where its include directive stands; and the interface parts of the units
// it uses, the later unit in a `uses` clause before the earlier. Word lists win over all of
// these and the dialect's words come after them; the built-in table, asked by the scanner when
// the resolver knows nothing, comes last.
//
// A bare word takes the innermost declaration that holds its place: a routine's parameters and
// locals, then (in a method's body) the members of the method's type and its ancestors, then
// the enclosing routines', then the file's own globals, then what the including file sees, then
// the units. In a `with` body a bare word that is no other visible name takes any visible type's
// member of that name. A word after a "." takes only a member: of a type of the file (or of one
// that includes it) whose declaration holds its place, else one a unit exports. A declaration's
// first spelling in its region wins over a later one of the same name there.
//
// One resolver serves one conversion at a time: it keeps a small cache (the types of methods)
// and, when asked, a tally of what it resolved.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/case_rules.h"
#include "convert/file_scopes.h"
#include "convert/name_filter.h"
#include "convert/project_lookup.h"
#include "convert/word_hash.h"

/// A file that includes the one being converted, and where its directive stands there.
struct IncluderPlace {
  const FileScopes* scopes = nullptr;
  SourceOffset at = 0;
};

/// A unit that the file uses (directly, or through the file that includes it), seen from `from`.
struct UnitLayer {
  const FileScopes* scopes = nullptr;
  SourceOffset from = 0;
};

/// The scopes one file sees.
struct ScopeLayers {
  const FileScopes* own = nullptr;       ///< None: only word lists and the dialect.
  std::vector<IncluderPlace> includers;  ///< The nearest first.
  std::vector<UnitLayer> units;          ///< The one that wins first.
};

/// Where a word's spelling comes from.
struct WordOrigin {
  enum class Kind : std::uint8_t { None, Declaration, List, Dialect };
  Kind kind = Kind::None;
  const FileScopes* scopes = nullptr;    ///< A declaration's file.
  std::uint32_t declaration = kNoIndex;  ///< Its index there.
  const ProjectWord* word = nullptr;     ///< A list's or the dialect's entry.
};

/// Where a spelling comes from, as people read it: "FILE:LINE" of a declaration, "library
/// FILE:LINE" of one in library sources, "LIST:LINE" of a word list, "dialect NAME".
std::string OriginText(const WordOrigin& origin);

/// What the resolver says of a word.
struct Resolution {
  WordKnowledge knowledge;  ///< An empty spelling: the resolver does not know it.
  WordOrigin origin;
};

/// What a run's conversions took from each origin: how many uses changed their letters and how
/// many kept them, and in how many files some changed.
class SpellingTally {
 public:
  struct Counts {
    std::uint64_t changed = 0;
    std::uint64_t kept = 0;
    std::uint64_t files = 0;
    std::uint64_t lastFile = ~std::uint64_t{0};
  };
  struct Key {
    const void* where;  // the FileScopes of a declaration, or a list's or the dialect's entry
    std::uint32_t index;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<const void*>()(key.where) ^ (std::size_t{key.index} * 0x9E3779B97F4A7C15u);
    }
  };

  explicit SpellingTally(const CaseOptions& options) : options_(options) {}

  /// The conversions from now on are of file number `file`.
  void StartFile(std::uint64_t file) { file_ = file; }

  /// Counts the use `word` that resolved as `resolution`.
  void Count(std::string_view word, const Resolution& resolution);

  /// Adds what `other` counted.
  void Merge(const SpellingTally& other);

  /// Every origin counted, with its resolution's spelling.
  const std::unordered_map<Key, std::pair<Resolution, Counts>, KeyHash>& Entries() const {
    return entries_;
  }

 private:
  CaseOptions options_;
  std::uint64_t file_ = 0;
  std::unordered_map<Key, std::pair<Resolution, Counts>, KeyHash> entries_;
};

class ScopeResolver {
 public:
  /// A resolver over `layers`, with the word lists `lists` and the dialect's words `dialect`
  /// (each may be null), and `shared`, filters that SharedNames makes which together hold the
  /// names of the same layers, lists and dialect (made here when there is none).
  ScopeResolver(ScopeLayers layers, const ProjectLookup* lists, const ProjectLookup* dialect,
                std::vector<std::shared_ptr<const NameFilter>> shared = {});

  /// The filter over the names that `layers` gives from other files (includers and units) that
  /// are small (a large one's scopes have a filter of their own) and those of `lists` and
  /// `dialect`: files that see the same may share it.
  static std::shared_ptr<const NameFilter> SharedNames(const ScopeLayers& layers,
                                                       const ProjectLookup* lists,
                                                       const ProjectLookup* dialect);

  /// What the resolver knows of the `length` word characters at `word`, which stand at `at` in
  /// the file (after a "." with `afterDot`); at least 8 bytes after them may be read. An empty
  /// spelling when it knows nothing. Inline up to the filter that turns most words away.
  WordKnowledge FindPadded(const char* word, std::size_t length, SourceOffset at,
                           bool afterDot) const {
    if (length > longest_) return {};
    const std::uint64_t hash = FoldedWordHashPadded(word, length);
    if (!MayKnow(hash)) return {};
    return FindHashed(word, length, hash, at, afterDot);
  }

  /// The same without reading past the word.
  WordKnowledge Find(std::string_view word, SourceOffset at, bool afterDot) const {
    if (word.size() > longest_) return {};
    return FindHashed(word.data(), word.size(), FoldedWordHash(word.data(), word.size()), at,
                      afterDot);
  }

  /// The spelling and its origin.
  Resolution Resolve(std::string_view word, SourceOffset at, bool afterDot) const;

  /// The length of the longest word it may know.
  std::size_t Longest() const { return longest_; }

  /// Counts every word it resolves in `tally` from now on (none when null).
  void SetTally(SpellingTally* tally) { tally_ = tally; }

 private:
  // A type of some file: where the members of a method's type are looked for.
  struct TypeRef {
    const FileScopes* scopes;
    std::uint32_t type;
  };

  WordKnowledge FindHashed(const char* word, std::size_t length, std::uint64_t hash,
                           SourceOffset at, bool afterDot) const;
  Resolution ResolveHashed(const char* word, std::size_t length, std::uint64_t hash,
                           SourceOffset at, bool afterDot) const;
  Resolution ResolveScoped(std::string_view word, std::uint64_t hash, SourceOffset at,
                           bool afterDot) const;
  // `ownMay`: the file's own filter may hold the word.
  Resolution FindMember(std::string_view word, std::uint64_t hash, SourceOffset at,
                        std::uint32_t innermost, bool ownMay) const;
  Resolution FindBare(std::string_view word, std::uint64_t hash, SourceOffset at,
                      std::uint32_t innermost, bool ownMay) const;
  std::uint32_t OwnRegion(SourceOffset at) const;
  Resolution FindSelfMember(std::string_view word, std::uint64_t hash, std::uint32_t region) const;
  // After the file's own regions: the files that include it where they do, then the units.
  Resolution FindBeyondOwn(std::string_view word, std::uint64_t hash, SourceOffset at,
                           bool member) const;
  Resolution FindInUnits(std::string_view word, std::uint64_t hash, SourceOffset at,
                         bool member) const;
  Resolution DeclaredHereByIncluder(std::string_view word, std::uint64_t hash,
                                    SourceOffset at) const;
  const std::vector<TypeRef>& MethodTypes(std::uint32_t region) const;
  TypeRef FindType(std::string_view name, SourceOffset at) const;

  ScopeLayers layers_;
  const ProjectLookup* lists_;
  const ProjectLookup* dialect_;
  // Whether a filter holds the word: the file's own, a shared one, or a large layer's.
  bool MayKnow(std::uint64_t hash) const {
    if ((own_ != nullptr && own_->MayHold(hash)) || shared_[0]->MayHold(hash)) return true;
    return std::ranges::any_of(others_,
                               [hash](const NameFilter* filter) { return filter->MayHold(hash); });
  }

  const NameFilter* own_ = nullptr;  // the file's own names
  // The small layers', the lists' and the dialect's names, in one filter or a few.
  std::vector<std::shared_ptr<const NameFilter>> shared_;
  std::vector<const NameFilter*> others_;  // each large layer's, and the shared ones after [0]

  std::size_t longest_ = 0;
  // For each includer, the sources that are this file (it may be included more than once).
  std::vector<std::vector<std::uint32_t>> includerSources_;
  mutable std::unordered_map<std::uint32_t, std::vector<TypeRef>> methodTypes_;
  // The innermost region of the file that holds the places from `from` up to `until`: words
  // come in the order they stand, so most ask the same region as the word before.
  mutable SourceOffset regionFrom_ = 0, regionUntil_ = 0;
  mutable std::uint32_t region_ = 0;
  mutable std::size_t placeHint_ = 0;  // see FileScopes::DeclaredAt
  SpellingTally* tally_ = nullptr;
};
