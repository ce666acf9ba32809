// The declaration reader: the names that one Pascal source declares, with their spelling, their
// line and where Pascal sees them (file_scopes.h).
//
// It reads the headings of programs, units and libraries and their `uses` clauses, the entries of
// const, resourcestring, type, var, threadvar and label sections (local ones too), routine
// headings with their parameters, routine bodies as the regions of their locals, the fields,
// methods and properties of record, object, class and interface types (with their variant parts,
// visibility sections, class var and const sections, nested types and attributes), enumerated
// types, generics, helpers, operator overloads, `with` bodies, exception handlers' variables,
// and, in Delphi, inline var and const declarations and anonymous methods. The reserved words
// are those of the dialect, as Free Pascal's `{$mode}` switches them. Include directives read the
// included file in their place. Only code counts: strings and comments declare nothing.
//
// It is a reader of declarations, not a compiler: whatever the bytes, it ends in time linear in
// their number (and in the included files'), and a source it cannot follow only yields fewer
// names. It reads a source a window at a time, so its memory grows with the declarations only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "convert/dialects.h"
#include "convert/file_scopes.h"

/// Bytes of a source, a block at a time: fills up to `capacity` bytes at `buffer` and returns
/// how many, 0 at the end.
using SourceReader = std::function<std::size_t(char* buffer, std::size_t capacity)>;

/// How many bytes at a time the reader passes over statement parts in.
enum class SkipperStrides : std::uint8_t { Bytes, Sixteen, Widest };

/// A file that an include directive names, as found.
struct IncludedFile {
  std::string path;  ///< As places name it.
  std::string key;   ///< Its identity (two paths to one file give the same key).
  SourceReader read;
};

/// Finds the file that `{$I name}` names in the source at `includerPath`; none when there is none.
using IncludeFinder = std::function<std::optional<IncludedFile>(std::string_view name,
                                                                std::string_view includerPath)>;

struct ReadingOptions {
  Dialect dialect = kDefaultDialect;
  std::string path;  ///< The source's own path, as places name it.
  /// Stop at `implementation`: a unit read only for what it gives the files that use it.
  bool interfaceOnly = false;
  const IncludeFinder* includes = nullptr;  ///< Include directives are passed over without one.
  /// Read the source as a unit's interface part from its start: the text of an include file
  /// whose directive stands in one, where routine headings have no bodies.
  bool inInterface = false;
  /// How statement parts are skipped: the widest strides the processor has, or (for tests that
  /// hold those to it) a byte at a time, or 16 bytes at a time.
  SkipperStrides strides = SkipperStrides::Widest;
};

/// Reads the scopes of `text` (up to its end or its first byte 26).
FileScopes ReadScopes(std::string_view text, const ReadingOptions& options);

/// Reads the scopes of the source that `read` gives, a block at a time.
FileScopes ReadScopes(SourceReader read, const ReadingOptions& options);

/// Whether `word` structures code for the reader in Turbo Pascal, so that it never is a declared
/// name there: the reserved words and `asm`, `exports`, `inherited` and `library`.
bool IsReaderKeyword(std::string_view word);

/// Whether `word` is reserved in some mode of `dialect` (for tp55, as IsReaderKeyword).
bool IsReservedForReader(std::string_view word, Dialect dialect);

/// The longest name the reader reports; a longer one is passed over.
inline constexpr std::size_t kLongestDeclaredName = 255;

/// Calls `declared(name, line)` for every name that `source` (read up to its end or its first
/// byte 26) declares, in the order they stand, in Turbo Pascal; lines count from 1.
void ReadDeclarations(std::string_view source,
                      const std::function<void(std::string_view name, std::size_t line)>& declared);
