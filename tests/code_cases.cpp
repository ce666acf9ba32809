// The shared cases of the code-only conversion, and their expansion into letter cases.
#include "code_cases.h"

namespace {

// Returns `c` in the letter case asked for. Only ASCII letters advance `letterIndex`, so
// Alternating alternates per letter rather than per byte: from index 0, "ab cd" becomes "aB cD",
// because the space comes back unchanged and leaves the count alone.
char InCase(char c, LetterCase letters, std::size_t& letterIndex) {
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
  // Digits, punctuation, line ends, and the $, # and & of the number cases return as they are and
  // do not move the index.
  if (!upper && !lower) return c;
  // Lower never raises a letter. Alternating raises the letters at odd indexes (1, 3, ...), so the
  // first letter of every text stays lower.
  const bool toUpper =
      letters == LetterCase::Upper || (letters == LetterCase::Alternating && letterIndex % 2 == 1);
  // Expand passes one counter for the whole text, so a word's alternating pattern depends on how
  // many letters came before it, in code and comments alike.
  ++letterIndex;
  if (toUpper) return lower ? char(c - 'a' + 'A') : c;
  return upper ? char(c - 'A' + 'a') : c;
}

// These are the dialects in which a comment ends at its first closer however many openers it
// holds, as the last comment case checks. Fpc is left out because its plain mode nests them: its
// cases in kDialectCases keep "writeln" unconverted after the inner "}".
const std::vector<Dialect> kTurboPascalLike = {Dialect::Tp55, Dialect::Tp7, Dialect::Delphi};
// These are the dialects in which `property` and its parts convert. A separate Tp55 case keeps
// `property` as written.
const std::vector<Dialect> kObjectPascal = {Dialect::Fpc, Dialect::Delphi};

}  // namespace

// Walks `text` once, toggling `marked` at each backquote, which reaches neither output. Every
// other byte goes into `input` in the letter case, and into `expected` in that case outside marks
// or as written inside them. With Upper, "`Writeln` x" gives input "WRITELN X" and expected
// "Writeln X".
CodeCaseText Expand(std::string_view text, LetterCase letters) {
  CodeCaseText expanded;
  std::size_t letterIndex = 0;
  bool marked = false;
  for (const char c : text) {
    // Backquotes work in pairs. A text with an odd count leaves everything after the last one
    // marked, up to its end.
    if (c == '`') {
      marked = !marked;
      continue;
    }
    const char cased = InCase(c, letters, letterIndex);
    expanded.input += cased;
    // Inside a mark the expected byte is the spelling written in the case, whatever case the input
    // got, since that is what the conversion must produce.
    expanded.expected += marked ? c : cased;
  }
  return expanded;
}

// In these cases words inside comments, strings and compiler directives stay as written. They
// cover the three comment forms, "(*)" not closing, doubled quotes, a string that a line end cuts
// off (code resumes on the next line), and comments left open to the end of the text.
const std::vector<CodeCase> kCommentAndStringCases = {
    {kAllDialects, "`begin` { begin writeln it's } `Writeln` `end`"},
    {kAllDialects, "`Writeln`; (* writeln it's *) `Writeln`;"},
    {kAllDialects, "`Writeln`; // writeln it's {\n`Writeln`; //\r\n`Writeln`"},
    {kAllDialects, "(*) writeln *) `Writeln` (**) `Writeln` (***) `Writeln`"},
    {kAllDialects, "{$i crt.inc} (*$i crt.inc*) {$r+,i-} `Writeln`"},
    {kAllDialects, "s := '{'; `Writeln`('}'); s := '//'; s := '(*'; `Writeln`('*)')"},
    {kAllDialects, "s := 'it''s writeln'; `Writeln`(''''); s := ''; `Writeln`"},
    {kAllDialects, "s := 'open writeln\n`Writeln`;\r\ns := 'writeln\r`Writeln`"},
    {kAllDialects, "{ open\n writeln\n}`Writeln`(* a *)`Writeln`(* b\r\n writeln *)"},
    {kAllDialects, "`Writeln`(* *)`Writeln`{}`Writeln`//\n`Writeln`"},
    {kAllDialects, "`Writeln` { writeln"},
    {kAllDialects, "`Writeln` (* writeln"},
    {kAllDialects, "`Writeln` // writeln"},
    {kAllDialects, "`Writeln` 'writeln"},
    {kTurboPascalLike, "{ { } `Writeln` } (* (* *) `Writeln` *)"},
};

// In these cases an asm body stays as written, labels, comments and both kinds of quotes included,
// until the `end` that closes it. Letters inside $, #$, %, & and exponent literals, and &-escaped
// names, are not words either.
const std::vector<CodeCase> kAsmAndNumberCases = {
    {kAllDialects, "`begin` `asm` mov ax, cx; int 21h; xor ax, ax; inc cl `end`; `Writeln` `end`."},
    {kAllDialects,
     "`asm` { end } (* end *) // end\n db 'end', \"end\"; jmp @end; @end: jmp @@end\n"
     "@@end: `end`; `Writeln`"},
    {kAllDialects, "`asm`\r\n  push bp\r\n`end`\r\n"},
    {kAllDialects, "`asm` db 'it''s', \"it's\" `end`; `Writeln`"},
    {kAllDialects, "`asm` mov ax, 1; writeln"},
    {kAllDialects, "count := $dec + $ff + $add + 1e5 + 2.5e3 + #$0d + #10; `Dec`(count)"},
    {kAllDialects, "count := %1010 + &777; &begin := &type + &writeln; `Writeln`(&end)"},
};

// Regions opened by a comment holding just "orvelt-fmt: off", with any whitespace around it, and
// closed by one holding "orvelt-fmt: on". Extra words, no spaces, or "offset" open nothing. A
// region left open runs to the end of the text.
const std::vector<CodeCase> kSkipRegionCases = {
    {kAllDialects, "`Writeln`; { orvelt-fmt: off } writeln; begin { orvelt-fmt: on } `Writeln`"},
    {kAllDialects, "`Writeln`; (*  orvelt-fmt: off\t*) writeln (* orvelt-fmt: on *) `Writeln`"},
    {kAllDialects, "`Writeln`; // orvelt-fmt: off\nwriteln;\n// orvelt-fmt: on\r\n`Writeln`"},
    {kAllDialects, "`Writeln` {\n orvelt-fmt: off\n} writeln\nbegin end."},
    {kAllDialects, "s := '{ orvelt-fmt: off }'; `Writeln`"},
    {kAllDialects,
     "{ orvelt-fmt: off please } `Writeln` {orvelt-fmt:off} `Writeln` { orvelt-fmt: offset }"
     " `Writeln`"},
    {kAllDialects,
     "{ orvelt-fmt: off } asm mov ax, 1 end; writeln { orvelt-fmt: on } `Writeln` `asm` `end`"},
    {kAllDialects,
     "`asm` { orvelt-fmt: off } mov ax, 1 end; writeln { orvelt-fmt: on } `Writeln` `end`"},
};

// These cases differ by dialect: which names are known words, Fpc's {$mode} switching keywords and
// comment nesting for the text after it (unknown modes change nothing), and Delphi strings opened
// by three quotes that run over several lines.
const std::vector<CodeCase> kDialectCases = {
    {{Dialect::Tp55}, "`TextColor`(`Yellow`); text := `Writeln`; `virtual`; `real`; try"},
    {{Dialect::Tp55}, "property count: `Integer` read fcount write setcount; `Read`(f); `Write`"},
    {{Dialect::Tp7}, "`Text`; `StrPas`(p); `inherited`; `TextColor`; `Self`"},
    {{Dialect::Fpc}, "textcolor(yellow); `Text`; `Real`; `self`; `try` `except` `end`; virtual"},
    {{Dialect::Fpc},
     "{$mode tp} `var` try, class: `Integer`; {$mode objfpc} `try` `finally` `end`"},
    {{Dialect::Fpc}, "(*$mode tp*) try; {$modeswitch class} try; {$mode delphi} `try`"},
    {{Dialect::Fpc}, "{$mode  macpas } try; {$mode fpc} try; {$mode nonsense} try; {$mode} try"},
    {{Dialect::Fpc}, "{ { } writeln } `Writeln` (* (* *) writeln *) `Writeln` { (* } `Writeln`"},
    {{Dialect::Fpc}, "(* (*) writeln *) writeln *) `Writeln` (* (**) writeln *) `Writeln`"},
    {{Dialect::Fpc}, "{$mode delphi}{ { } `Writeln` } (* (* *) `Writeln` *)"},
    {{Dialect::Fpc}, "{$mode tp}{ { } `Writeln` }{$mode fpc}{ { } writeln } `Writeln`"},
    {{Dialect::Fpc}, "s := '''\n`Writeln`"},
    {kObjectPascal, "`property` count: `Integer` read fcount write setcount; `Read`(f); `Write`"},
    {kObjectPascal,
     "`property` items[index: `Integer`; j: `Byte`]: `Char` read getitem write setitem; default;"
     " `Write`(f)"},
    {kObjectPascal, "`property` p: `Integer` index (3) read get stored (a; b) write setp; `Read`"},
    {{Dialect::Delphi}, "s := '''\n  writeln it's\n  '''; `Writeln`(s)"},
    {{Dialect::Delphi}, "s := '''''   \r\n  '''\r\n\r\n  '''''; `Writeln`"},
    {{Dialect::Delphi}, "s := '''x'; `Writeln`; s := ''''\n`Writeln`"},
    {{Dialect::Delphi}, "s := 'abc''''\n  it's\n  '''; `Writeln`; s := 'abc'''\n`Writeln`"},
    {{Dialect::Delphi}, "`Self`.free; absolute; on; `MaxInt`; {$mode tp} `try`"},
};
