// This file implements the names of the dialects, Free Pascal's modes and the classification of a
// word by a dialect's tables.
#include "convert/dialects.h"

#include <algorithm>

#include "convert/word_tables.h"

namespace {

// Free Pascal's modes as its `{$mode}` directive names them: whether each reserves the Object
// Pascal words, and whether its comments nest.
struct FpcMode {
  std::string_view name;
  LanguageMode mode;
};

// ModeNamed scans this table linearly with a case-blind comparison, so the order of the entries
// does not affect lookup. Only fpc and objfpc nest comments.
constexpr std::array<FpcMode, 8> kFpcModes = {{
    {"delphi", {.objectPascalWords = true, .nestedComments = false}},
    {"delphiunicode", {.objectPascalWords = true, .nestedComments = false}},
    {"extendedpascal", {.objectPascalWords = false, .nestedComments = false}},
    {"fpc", {.objectPascalWords = false, .nestedComments = true}},
    {"iso", {.objectPascalWords = false, .nestedComments = false}},
    {"macpas", {.objectPascalWords = false, .nestedComments = false}},
    {"objfpc", {.objectPascalWords = true, .nestedComments = true}},
    {"tp", {.objectPascalWords = false, .nestedComments = false}},
}};

// This is the same mode as the objfpc entry. InitialMode starts every fpc text in it.
constexpr LanguageMode kFpcDefaultMode = {.objectPascalWords = true, .nestedComments = true};

// The length check comes first, so two words where one is a prefix of the other never match. "TP7"
// and "tp7" do match.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

bool In(std::span<const std::string_view> table, std::string_view word) {
  return FindWord(table, word) != -1;
}

// Returns the table's own spelling of `word`. The empty view means "not found", which is what the
// callers test for.
std::string_view SpellingIn(std::span<const std::string_view> table, std::string_view word) {
  const int found = FindWord(table, word);
  return found == -1 ? std::string_view() : table[found];
}

}  // namespace

std::optional<Dialect> FindDialect(std::string_view name) {
  for (const DialectName& known : kDialectNames) {
    if (SameLetters(known.name, name)) return known.dialect;
  }
  return std::nullopt;
}

std::string_view NameOf(Dialect dialect) {
  for (const DialectName& known : kDialectNames) {
    if (known.dialect == dialect) return known.name;
  }
  return {};
}

// A separator goes before every name except the first, which gives "tp55, tp7, fpc, delphi".
std::string KnownDialectNames() {
  std::string names;
  for (const DialectName& known : kDialectNames) {
    if (!names.empty()) names += ", ";
    names += known.name;
  }
  return names;
}

// Delphi reserves the Object Pascal words from the first line. Only fpc starts with nesting
// comments.
LanguageMode InitialMode(Dialect dialect) {
  if (dialect == Dialect::Fpc) return kFpcDefaultMode;
  return {.objectPascalWords = dialect == Dialect::Delphi, .nestedComments = false};
}

std::optional<LanguageMode> ModeNamed(Dialect dialect, std::string_view name) {
  // A non-fpc dialect or an unknown mode name yields none, so the caller keeps its current mode.
  if (dialect != Dialect::Fpc) return std::nullopt;
  for (const FpcMode& known : kFpcModes) {
    if (SameLetters(known.name, name)) return known.mode;
  }
  return std::nullopt;
}

WordKnowledge ClassifyInDialect(Dialect dialect, LanguageMode mode, std::string_view word) {
  switch (dialect) {
    case Dialect::Tp55:
      return ClassifyBySearch(word);
    // The tp7 reserved words are checked before the built-in table, and the tp7 identifiers after
    // it. The static_asserts guarantee that the identifiers never overlap the built-in table.
    case Dialect::Tp7: {
      if (const std::string_view reserved = SpellingIn(kTp7ReservedWords, word); !reserved.empty())
        return {reserved, true};
      const WordKnowledge builtIn = ClassifyBySearch(word);
      if (!builtIn.spelling.empty()) return builtIn;
      return {SpellingIn(kTp7Identifiers, word), false};
    }
    case Dialect::Fpc:
      if (const std::string_view reserved = SpellingIn(kFpcReservedWords, word); !reserved.empty())
        return {reserved, true};
      // In a mode without these words, such as tp, "try" falls through to the System names and
      // comes back with an empty spelling.
      if (mode.objectPascalWords) {
        if (const std::string_view reserved = SpellingIn(kObjectPascalReservedWords, word);
            !reserved.empty())
          return {reserved, true};
      }
      break;
    case Dialect::Delphi:
      if (const std::string_view reserved = SpellingIn(kDelphiReservedWords, word);
          !reserved.empty())
        return {reserved, true};
      break;
  }
  // Only fpc and delphi reach this line; an empty spelling means the word is unknown.
  return {SpellingIn(kSystemNames, word), false};
}

bool IsReservedInDialect(Dialect dialect, std::string_view word) {
  switch (dialect) {
    case Dialect::Tp55:
      return In(ReservedTable, word);
    case Dialect::Tp7:
      return In(ReservedTable, word) || In(kTp7ReservedWords, word);
    case Dialect::Fpc:
      // The mode is ignored here, so the Object Pascal words count as reserved for fpc even when
      // the current mode leaves them out.
      return In(kFpcReservedWords, word) || In(kObjectPascalReservedWords, word);
    case Dialect::Delphi:
      return In(kDelphiReservedWords, word);
  }
  return false;
}
