// The scope structure of one Pascal source: what it declares and where each declaration is
// visible, as the declaration reader finds it (declarations.h) and the scope resolver asks it
// (scope_resolver.h).
//
// Places are byte offsets into the file. The file is region 0; a routine's heading and body, the
// body of a `with` statement and the rest of a block after an inline declaration are regions
// inside it, nested as the text nests them. A declaration belongs to the region it stands in;
// one that an included file makes stands where the include directive stands. Members (fields,
// methods and properties of record, object, class and interface types) belong to the region of
// their type's declaration and to the type. Memory grows with the declarations, never with the
// size of the text: names are kept once, in one pool of letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/name_filter.h"

/// A byte offset into a source file.
using SourceOffset = std::uint64_t;

/// No index: no type, no region, no declaration.
inline constexpr std::uint32_t kNoIndex = std::numeric_limits<std::uint32_t>::max();

/// The end of every file: a place no text reaches.
inline constexpr SourceOffset kEndOfFile = std::numeric_limits<SourceOffset>::max();

/// A name's letters in a FileScopes' pool.
struct NameLetters {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
};

enum class RegionKind : std::uint8_t {
  File,     ///< The whole file: its global declarations.
  Routine,  ///< A routine's heading and body (or a heading alone): parameters and locals.
  With,     ///< The body of a `with` statement.
  Block,    ///< An inline declaration's place up to the end of its block, or a handler's body.
};

struct ScopeRegion {
  SourceOffset begin = 0;
  SourceOffset end = kEndOfFile;  ///< One past its last byte.
  std::uint32_t parent = 0;       ///< The file region is its own parent.
  std::uint32_t depth = 0;        ///< 0 for the file.
  RegionKind kind = RegionKind::File;
  NameLetters selfType;  ///< A method's body: the name of its type ("T" of "T.M"); else empty.
};

enum class DeclarationKind : std::uint8_t {
  Name,    ///< Seen as a bare word in its region and the regions inside it.
  Member,  ///< A field, method or property: seen after a ".", in `with` bodies and methods.
  Unit,    ///< A unit's own name in its heading: seen in the unit and where it is used.
};

struct Declaration {
  NameLetters name;
  SourceOffset at = 0;  ///< Where its name stands in the file (in an included file: the directive).
  std::uint32_t region = 0;
  std::uint32_t source = 0;        ///< Where its text stands: an index into `sources`.
  std::uint32_t line = 0;          ///< Its line there, from 1.
  std::uint32_t owner = kNoIndex;  ///< A member's type: an index into `types`.
  std::uint32_t type = kNoIndex;   ///< The type a type's name declares.
  DeclarationKind kind = DeclarationKind::Name;
  bool exported = false;  ///< In a unit's interface part, seen by the files that use the unit.
  /// A parameter of a routine's body that its earlier heading (forward, in the interface part or
  /// in the type) declares: the index of that declaration, whose spelling and place it has;
  /// kNoIndex for any other declaration.
  std::uint32_t repeats = kNoIndex;
};

/// A record, object, class, interface or helper type (or an anonymous record).
struct TypeDeclaration {
  NameLetters name;      ///< Empty for an anonymous record.
  NameLetters ancestor;  ///< The first name in its parentheses: the parent class or object.
};

/// A unit named in a `uses` clause.
struct UsedUnit {
  NameLetters name;       ///< Dotted names whole ("System.SysUtils").
  NameLetters path;       ///< The path of `in 'path'`; empty when there is none.
  SourceOffset from = 0;  ///< The clause's place: the unit is seen from there on.
};

/// An include directive of the file's own text.
struct IncludeDirective {
  SourceOffset at = 0;
  std::string key;           ///< The included file's identity, as the include finder gave it.
  bool inInterface = false;  ///< It stands in a unit's interface part.
};

class FileScopes {
 public:
  /// The letters of a name.
  std::string_view Letters(NameLetters name) const { return {letters.data() + name.at, name.size}; }
  std::string_view NameOf(const Declaration& declaration) const {
    return Letters(declaration.name);
  }

  /// Makes the index of names: called once, when the reader is done.
  void BuildIndex();

  /// Empties what the reader found and the index, keeping the room the tables have.
  void ClearKeepingRoom();

  /// The first declaration in region `region` whose name is the `length` bytes at `word` in any
  /// letter case (a member with `member`, else a name or a unit's name), given the word's
  /// folded hash (word_hash.h): an index into `declarations`, kNoIndex for none.
  std::uint32_t FindInRegion(std::uint64_t hash, const char* word, std::size_t length,
                             std::uint32_t region, bool member) const;

  /// The first member of type `type` named so, the same way.
  std::uint32_t FindMemberOf(std::uint64_t hash, const char* word, std::size_t length,
                             std::uint32_t type) const;

  /// The declaration whose name stands at `at` in the file's own text (a repeated parameter
  /// stands where the one it repeats does); kNoIndex for none. `hint` (0 at first) carries
  /// where the last answer stood, for a caller that asks places in the order they stand.
  std::uint32_t DeclaredAt(SourceOffset at, std::size_t& hint) const;

  /// The declaration whose name stands at `at` in source `source` (an included file); kNoIndex
  /// for none.
  std::uint32_t DeclarationAt(std::uint32_t source, SourceOffset at) const;

  /// The innermost region that holds `at`; with `until`, also where that answer stops holding
  /// (the next place a region begins or ends).
  std::uint32_t InnermostRegion(SourceOffset at, SourceOffset* until = nullptr) const;

  /// Whether region `region` holds `at`.
  bool Holds(std::uint32_t region, SourceOffset at) const {
    return regions[region].begin <= at && at < regions[region].end;
  }

  /// The hash of each distinct name (for a filter over several files).
  std::span<const std::uint64_t> NameHashes() const { return nameHashes_; }

  /// The longest name declared.
  std::size_t Longest() const { return longest_; }

  /// A filter over its names.
  const NameFilter& Filter() const { return filter_; }

  // What the reader found.
  std::string letters;                  ///< Every name's letters, one after another.
  std::vector<std::string> sources;     ///< [0] the file itself, then each included file.
  std::vector<std::string> sourceKeys;  ///< Their identities ([0] as the pass sets it).
  std::vector<ScopeRegion> regions;     ///< [0] the file; ascending by begin.
  /// In the order they stand, but for a generic routine's parameters, read before its name.
  std::vector<Declaration> declarations;
  std::vector<TypeDeclaration> types;
  std::vector<UsedUnit> uses;
  std::vector<IncludeDirective> includes;
  /// Where each declaration that an included file makes stands in that file.
  struct IncludedPlace {
    std::uint32_t source;
    SourceOffset at;
    std::uint32_t declaration;
    auto operator<=>(const IncludedPlace&) const = default;
  };
  std::vector<IncludedPlace> includedPlaces;
  bool library = false;  ///< Read from a library's sources: its places are a library's.
  bool isUnit = false;
  NameLetters unitName;  ///< A unit's name as its heading gives it, dotted parts whole.
  SourceOffset interfaceEnd = kEndOfFile;  ///< Where a unit's implementation part begins.

 private:
  // Where a declaration is looked for: in a region (as a name or as a member) or in a type.
  enum class Within : std::uint64_t { Region = 1, RegionMember = 2, Type = 3 };
  static std::uint64_t KeyOf(std::uint64_t hash, Within within, std::uint32_t index) {
    return hash ^ ((static_cast<std::uint64_t>(within) << 32 | index) * 0x9E3779B97F4A7C15u);
  }
  std::uint32_t FindKeyed(std::uint64_t key, const char* word, std::size_t length, Within within,
                          std::uint32_t index) const;

  // Open addressing over the keys, at most half full: the first declaration of each key.
  struct Slot {
    std::uint32_t fingerprint = 0;
    std::uint32_t declaration = kNoIndex;  // kNoIndex: an empty slot
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::vector<std::uint32_t> ownPlaces_;  // the own text's declarations, ascending by place
  std::vector<std::uint64_t> nameHashes_;
  NameFilter filter_;
  std::size_t longest_ = 0;
};
