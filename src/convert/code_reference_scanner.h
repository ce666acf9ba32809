// The code-only conversion the plain way, one character at a time, as its rules read: only the
// words of code change, and everything else keeps every byte.
//
// - Comments stay: `{ }`, `(* *)` and `//` to the end of the line, compiler directives among
//   them. A `(* *)` comment closes at the first `*)` whose star is not the opener's. In Free
//   Pascal's modes fpc and objfpc each form nests within itself.
// - Strings stay: `'...'` to the next quote or the end of the line; in Delphi also multi-line
//   strings, opened by three (or five...) quotes that end a line and closed by as many at the
//   start of a later line, blanks before them.
// - The body of an `asm` block stays, up to the word `end` (not in a comment, a `'` or `"`
//   string, nor a label `@end`); `asm` and that `end` are spelled as reserved words.
// - Numbers keep their letters: a word that starts with a digit (1E5), or that follows `$` ($FF,
//   $DEC) or `&` (&777, and the escaped identifier &begin).
// - In a property declaration, from `property` to its `;`, `read` and `write` keep their letters.
// - A comment whose text is `orvelt-fmt: off` (blanks around it aside, in any letter case) starts
//   a region that keeps its bytes, up to a comment `orvelt-fmt: on` or the end of the text.
// - In Free Pascal, `{$mode NAME}` switches the reserved words and the nesting of comments from
//   there on.
// Every other word is looked up in the project words, then in the dialect's tables, and the case
// rules spell it. It is the measure of the block scanner's code-only path: tests hold the two
// equal on generated text.
#pragma once

#include <string>
#include <string_view>

#include "convert/case_rules.h"
#include "convert/dialects.h"
#include "convert/project_lookup.h"
#include "convert/scope_resolver.h"

/// Converts the code of `input` (read up to its end or its first byte 26) in `dialect`;
/// `projectWords`, when given, are known before the dialect's tables.
std::string ConvertCodeByCharacters(std::string_view input, const CaseOptions& options,
                                    Dialect dialect, const ProjectLookup* projectWords = nullptr);

/// Converts the code of `input` in `dialect` with the scopes `scopes` asked first: each word with
/// its offset in the input and whether it follows a "." (not a ".."); `projectWords`, when given,
/// after them.
std::string ConvertCodeByCharacters(std::string_view input, const CaseOptions& options,
                                    Dialect dialect, const ScopeResolver& scopes,
                                    const ProjectLookup* projectWords = nullptr);
