#include "convert/declarations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "convert/word_tables.h"

namespace {

// The declared names of `source` as "name name ...", each with "@line" when it is not line 1.
std::string Declared(std::string_view source) {
  std::string names;
  ReadDeclarations(source, [&names](std::string_view name, std::size_t line) {
    if (!names.empty()) names += ' ';
    names += name;
    if (line != 1) names += '@' + std::to_string(line);
  });
  return names;
}

TEST(ReadDeclarations, FindsTheNamesEachConstructDeclares) {
  struct Case {
    std::string_view source, expected;
  };
  const Case cases[] = {
      {"program Demo(Input, Output); uses Crt, Dos; begin end.", "Demo"},
      {"unit Shapes; interface implementation end.", "Shapes"},
      {"library Tools; exports Run; begin end.", "Tools"},
      {"const Max = 10; Name = 'x'; Table: array[1..2] of Byte = (1, 2); Pt: TPt = (X: 1; Y: 2);",
       "Max Name Table Pt"},
      {"type TColor = (cRed, cGreen); TRange = 1..9; PNode = ^TNode;",
       "TColor cRed cGreen TRange PNode"},
      {"var a, b: Integer; c: set of (sOne, sTwo); d: array[0..(N-1)] of (dx, dy);",
       "a b c sOne sTwo d dx dy"},
      {"var Screen: array[1..25] of Word absolute $B800:0;", "Screen"},
      {"label Again, 10, Done;", "Again Done"},
      {"procedure Plot(X, Y: Integer; var Buf; const S: string); forward;", "Plot X Y Buf S"},
      {"function Max(A: Integer; B: Integer): Integer; begin Max := A end;", "Max A B"},
      {"procedure TShape.Draw(Colour: Byte); begin end;", "Draw Colour"},
      {"constructor TShape.Init; destructor TShape.Done; virtual;", "Init Done"},
      {"type TProc = procedure(Code: Word); TFunc = function(var F: Text): Boolean;",
       "TProc Code TFunc F"},
      {"type TRec = record Left, Top: Integer; Inner: record Depth: Byte end; Last: Char end;",
       "TRec Left Top Inner Depth Last"},
      {"type TVar = packed record case Kind: TKind of kA, kB: (Size: Word); kC: (Ch: Char; "
       "Nested: (nOne, nTwo)) end;",
       "TVar Kind Size Ch Nested nOne nTwo"},
      {"type TTagless = record case Boolean of True: (I: Integer); False: (R: Real) end;",
       "TTagless I R"},
      {"type TObj = object(TBase) private Count: Integer; public procedure Show(Top: Byte); "
       "virtual; function Area: Real; constructor Init; end;",
       "TObj Count Show Top Area Init"},
      {"type TPriv = object Private, Public: Byte; end;", "TPriv Private Public"},
      {"procedure Outer(P: Byte);\nconst Lim = 2;\ntype TLocal = Byte;\nvar i: Integer;\n"
       "label Out;\n  procedure Inner;\n  var j: Word;\n  begin end;\nbegin i := Lim end;",
       "Outer P Lim@2 TLocal@3 i@4 Out@5 Inner@6 j@7"},
      {"begin var1 := 2; case x of 1: begin end; end; NotDeclared: Integer; end.", ""},
      {"asm mov ax, bx end; var AfterAsm: Byte;", "AfterAsm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Declared(c.source), c.expected) << c.source;
  }
}

TEST(ReadDeclarations, IgnoresStringsCommentsAndTextAfterCtrlZ) {
  struct Case {
    std::string_view source, expected;
  };
  const Case cases[] = {
      {"var { Hidden: Byte; } Shown: Byte;", "Shown"},
      {"var (* Hidden: Byte; *) Shown: Byte;", "Shown"},
      {"var (* { *) Shown: Byte; { (* } Too: Byte;", "Shown Too"},
      {"const S = 'var Hidden: Byte;'; T = '{'; U = 'It''s';", "S T U"},
      {"var\n{ two\nlines }\n(* and\n*)\nLate: Byte;", "Late@6"},
      {"var Before: Byte;\x1a var After: Byte;", "Before"},
      {"VAR UPPER: BYTE; Type Mixed = RECORD Field: BYTE END;", "UPPER Mixed Field"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Declared(c.source), c.expected) << c.source;
  }
}

TEST(ReadDeclarations, NeverDeclaresKeywordsAndResumesAfterBrokenText) {
  struct Case {
    std::string_view source, expected;
  };
  const Case cases[] = {
      // Reserved words (and the four that later versions reserve) are never names.
      {"procedure P(Text: Byte; inherited: Byte); type Real = Byte; var Asm: Byte;", "P Text Real"},
      {"procedure; var Kept: Byte;", "Kept"},
      {"type T = record A: Byte; var Kept: Byte;", "T A Kept"},
      {"procedure P(A: Byte; begin end; var Kept: Byte;", "P A Kept"},
      {"type E = (One, Two; var Kept: Byte;", "E One Two Kept"},
      {"const C = (1, 2; var Kept: Byte;", "C Kept"},
      {"program", ""},
      {"var", ""},
      {"type T = record case", "T"},
      {std::string_view("var A\0B: Byte;", 14), "A B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Declared(c.source), c.expected) << c.source;
  }
  EXPECT_TRUE(IsReaderKeyword("BEGIN"));
  EXPECT_TRUE(IsReaderKeyword("Asm"));
  EXPECT_FALSE(IsReaderKeyword("Writeln"));
}

TEST(ReadDeclarations, SkipsStatementPartsWhereverTheirWordsFallInTheText) {
  // Statements are skipped many bytes at a time: each width of the filler puts these words,
  // comments and strings at another place within those strides and across their edges. Only the
  // last "end" closes the block: a fake one lets a "var H" after it be read as a declaration, and
  // a fake "begin" or "case" keeps "Kept" from being read.
  for (std::size_t width = 0; width < 40; ++width) {
    const std::string fill(width, ' '), letters(width, 'z'), digits(width, '7');
    const std::string block =
        "procedure P; begin " + fill + "x := $end var H1: Byte; y := " + fill +
        "$0end var H2: Byte; z := 1" + digits + "end var H3: Byte; Z" + letters +
        "end var H4: Byte; b_" + letters + "end var H5: Byte; Legend := endx + E_ND + Begins;" +
        fill + "{ end begin } (* case end *) s := 'end''begin'; if (a) then begin case c of" +
        " 1: ; end end;" + fill + "asm nop end; CASE d OF 2: BEGIN END END; e := (f)end";
    EXPECT_EQ(Declared(block + "; var Kept: Byte;"), "P Kept") << width;
    EXPECT_EQ(Declared(block + ";var K:Byte;"), "P K") << width;  // ends in the last stride
    // The word that the last whole stride ends in goes on into the bytes after it.
    EXPECT_EQ(Declared(block + "; begin x := Z" + letters + "end var K:Byte;"), "P") << width;
  }
}

TEST(ReadDeclarations, PassesOverOverlongNamesAndDeepNesting) {
  const std::string longest(kLongestDeclaredName, 'n');
  EXPECT_EQ(Declared("var " + longest + ", " + longest + "x: Byte;"), longest);
  // Deep nesting is read flat past a bound, without exhausting the stack.
  std::string deep = "type T = ";
  for (int i = 0; i < 100000; ++i)
    deep += "record F: ";
  deep += "Byte; var Kept: Byte;";
  EXPECT_NE(Declared(deep).find("Kept"), std::string::npos);
  std::string parentheses = "type E = " + std::string(100000, '(') + "var Kept: Byte;";
  EXPECT_EQ(Declared(parentheses), "E Kept");
}

TEST(ReadDeclarations, ReadsATextAndItsCapitalsAlike) {
  // Letter case never changes what is declared: the reader's keywords ignore it.
  std::string text;
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    text += "type TShape" + n + " = record Width" + n + ": Integer; case Kind" + n +
            ": Byte of 1: (Radius" + n + ": Real); end;\r\nTColour" + n + " = (Red" + n +
            ", Green" + n + ");\r\nvar Count" + n + ": Integer;\r\nprocedure Step" + n + "(Amount" +
            n + ": Byte);\r\nconst Limit" + n + " = 3;\r\nvar Local" + n +
            ": Word;\r\nbegin\r\n  if Amount" + n + " > Limit" + n + " then Writeln('end;');\r\n" +
            "  Count" + n + " := Local" + n + " { end; } (* begin *)\r\nend;\r\n";
  }
  std::string upper = text;
  for (char& c : upper)
    c = UpperAscii(c);
  std::string declared, declaredUpper;
  ReadDeclarations(text, [&](std::string_view name, std::size_t line) {
    declared += std::string(name) + "@" + std::to_string(line) + " ";
  });
  ReadDeclarations(upper, [&](std::string_view name, std::size_t line) {
    declaredUpper += std::string(name) + "@" + std::to_string(line) + " ";
  });
  EXPECT_EQ(std::ranges::count(declared, '@'), 200 * 12);  // the twelve names above
  for (char& c : declared)
    c = UpperAscii(c);
  EXPECT_EQ(declared, declaredUpper);
}

}  // namespace
