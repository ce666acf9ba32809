// The dialects of Pascal that the conversion knows, and what each one decides: its name, which
// words it reserves and which standard names it knows (from dialect_words.h and the built-in
// table), and how it reads a text: whether comments nest, whether Delphi's multi-line strings
// exist, and how Free Pascal's `{$mode NAME}` directives switch those within a file.
//
// - tp55, the default: the built-in table, which holds Turbo Pascal 5.5.
// - tp7: the built-in table and the words of Turbo Pascal 6.0 and 7.0.
// - fpc: Free Pascal. Its Turbo Pascal reserved words, and in modes objfpc (its default here) and
//   delphi also the Object Pascal ones; the System unit's names. In modes fpc and objfpc each
//   comment form nests within itself, as the compiler reads them.
// - delphi: Delphi's reserved words, the System unit's names, and multi-line strings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/case_rules.h"
#include "convert/dialect_words.h"

enum class Dialect : std::uint8_t { Tp55, Tp7, Fpc, Delphi };

/// The dialect of a run that names none.
inline constexpr Dialect kDefaultDialect = Dialect::Tp55;

struct DialectName {
  std::string_view name;
  Dialect dialect;
};

/// Every dialect under its name, in the order messages list them.
inline constexpr std::array<DialectName, 4> kDialectNames = {{
    {"tp55", Dialect::Tp55},
    {"tp7", Dialect::Tp7},
    {"fpc", Dialect::Fpc},
    {"delphi", Dialect::Delphi},
}};

/// The dialect named `name` in any letter case ("TP7" is tp7); none for an unknown name.
std::optional<Dialect> FindDialect(std::string_view name);

/// The name of `dialect`, in lower case.
std::string_view NameOf(Dialect dialect);

/// The known names, as a message lists them: "tp55, tp7, fpc, delphi".
std::string KnownDialectNames();

/// How a text is read at one point of it: the dialect's rules as its mode sets them.
struct LanguageMode {
  bool objectPascalWords = false;  ///< Free Pascal: the Object Pascal words are reserved.
  bool nestedComments = false;     ///< `{ { } }` and `(* (* *) *)` nest.
};

/// The mode every text of `dialect` starts in.
LanguageMode InitialMode(Dialect dialect);

/// The mode that the directive `{$mode NAME}` (any letter case) switches a text of `dialect` to;
/// none when it changes nothing: another dialect, or a name Free Pascal does not know.
std::optional<LanguageMode> ModeNamed(Dialect dialect, std::string_view name);

/// Whether `dialect` has multi-line strings (three quotes ending a line open one).
constexpr bool HasMultiLineStrings(Dialect dialect) {
  return dialect == Dialect::Delphi;
}

/// Whether `dialect` knows the built-in table (else only the System unit's names).
constexpr bool UsesBuiltInTable(Dialect dialect) {
  return dialect == Dialect::Tp55 || dialect == Dialect::Tp7;
}

/// What `dialect` in `mode` knows of `word` (any letter case), by binary search: its reserved
/// words, then its standard names.
WordKnowledge ClassifyInDialect(Dialect dialect, LanguageMode mode, std::string_view word);

/// Whether `word` is reserved in some mode of `dialect`.
bool IsReservedInDialect(Dialect dialect, std::string_view word);

/// One word a dialect knows beyond the built-in table, or spells another way.
struct DialectWord {
  std::string_view spelling;
  bool reserved = false;
  /// Free Pascal: reserved only in the modes with the Object Pascal words; in the others the
  /// word is unknown.
  bool objectPascalOnly = false;
};

/// Calls `take` for every word `dialect` knows beyond the built-in table (for tp7), or for every
/// word it knows (for fpc and delphi, which do without the table); for none with tp55.
template <typename Take>
void ForEachDialectWord(Dialect dialect, const Take& take) {
  switch (dialect) {
    case Dialect::Tp55:
      return;
    case Dialect::Tp7:
      for (const std::string_view word : kTp7Identifiers)
        take(DialectWord{word});
      for (const std::string_view word : kTp7ReservedWords)
        take(DialectWord{word, true});
      return;
    case Dialect::Fpc:
      for (const std::string_view word : kFpcReservedWords)
        take(DialectWord{word, true});
      for (const std::string_view word : kObjectPascalReservedWords)
        take(DialectWord{word, true, true});
      break;
    case Dialect::Delphi:
      for (const std::string_view word : kDelphiReservedWords)
        take(DialectWord{word, true});
      break;
  }
  // A System name that is also a reserved word of the dialect (Self in fpc) is reserved.
  for (const std::string_view name : kSystemNames) {
    if (!IsReservedInDialect(dialect, name)) take(DialectWord{name});
  }
}
