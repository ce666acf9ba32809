// The declaration reader: the names that one Pascal source declares, with their spelling and line.
//
// It reads the headings of programs, units and libraries, the entries of const, type, var and
// label sections (local ones too), procedure, function, constructor and destructor headings (the
// method name of `TObj.Method`) with their parameter lists, the fields and methods of record and
// object types with their variant parts, and the members of enumerated types. Only code counts:
// strings and both comment forms declare nothing. It is a reader of declarations, not a compiler:
// whatever the bytes, it ends in time linear in their number, and a source it cannot follow only
// yields fewer names.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

/// Whether `word` structures code for the reader, so that it never is a declared name: the
/// reserved words and `asm`, `exports`, `inherited` and `library`.
bool IsReaderKeyword(std::string_view word);

/// The longest name the reader reports; a longer one is passed over.
inline constexpr std::size_t kLongestDeclaredName = 255;

/// Calls `declared(name, line)` for every name that `source` (read up to its end or its first
/// byte 26) declares, in the order they stand; lines count from 1.
void ReadDeclarations(std::string_view source,
                      const std::function<void(std::string_view name, std::size_t line)>& declared);
