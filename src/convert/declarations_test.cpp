#include "convert/declarations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert/word_tables.h"
#include "pascal_text.h"
#include "scope_description.h"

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
      // A method's body declares its parameters; its name is the type's.
      {"procedure TShape.Draw(Colour: Byte); begin end;", "Colour"},
      {"constructor TShape.Init(A: Byte); begin end; destructor TShape.Done; virtual;", "A"},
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
        // A word that a stride ends in after a comment or string there goes on in the next one.
        "t:='e'+Z" + letters + "end var H6: Byte; u:={c}Z" + letters + "end var H7: Byte; " + fill +
        "{ end begin } (* case end *) s := 'end''begin'; if (a) then begin case c of" +
        " 1: ; end end;" + fill + "asm nop end; CASE d OF 2: BEGIN END END; e := (f)end";
    EXPECT_EQ(Declared(block + "; var Kept: Byte;"), "P Kept") << width;
    EXPECT_EQ(Declared(block + ";var K:Byte;"), "P K") << width;  // ends in the last stride
    // The word that the last whole stride ends in goes on into the bytes after it.
    EXPECT_EQ(Declared(block + "; begin x := Z" + letters + "end var K:Byte;"), "P") << width;
  }
}

TEST(ReadDeclarations, StridesOverStatementsAndValuesFindWhatABytewiseReadingFinds) {
  // Statement parts and constants' values of every mix (a routine's body between "begin" and its
  // "end", with "with" heads whose semicolons end them; a value with its brackets), read in each
  // dialect, whole and through a reader of odd block sizes: the 16- and 32-byte strides find
  // what a byte at a time finds.
  for (const PascalMix mix : {PascalMix::Varied, PascalMix::Hostile, PascalMix::RealLike,
                              PascalMix::CommentHeavy, PascalMix::Today}) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      const std::string generated = GeneratePascalText(40000, seed, mix);
      for (const std::string& text :
           {"procedure P; var A: Byte; begin with A do " + generated +
                "\r\nend; var Kept: Byte; begin end.",
            "const C: array[1..2] of T = ((" + generated + "); var Kept: Byte;"}) {
        for (const DialectName& named : kDialectNames) {
          std::string described[3];
          for (const SkipperStrides strides :
               {SkipperStrides::Bytes, SkipperStrides::Sixteen, SkipperStrides::Widest}) {
            ReadingOptions options;
            options.dialect = named.dialect;
            options.strides = strides;
            std::string_view rest = text;
            const SourceReader oddBlocks = [&rest, seed](char* buffer, std::size_t capacity) {
              const std::size_t size = std::min({capacity, rest.size(), 997 * seed});
              rest.copy(buffer, size);
              rest.remove_prefix(size);
              return size;
            };
            const std::string whole = DescribeScopes(ReadScopes(text, options));
            EXPECT_EQ(DescribeScopes(ReadScopes(oddBlocks, options)), whole);
            described[static_cast<int>(strides)] = whole;
          }
          const std::string what = std::string(named.name) + " mix " +
                                   std::to_string(static_cast<int>(mix)) + " seed " +
                                   std::to_string(seed) + ": " + text.substr(0, 10);
          EXPECT_EQ(described[1], described[0]) << what;
          EXPECT_EQ(described[2], described[0]) << what;
        }
      }
    }
  }
}

TEST(ReadDeclarations, ValuesEndAtTheirOwnSemicolonWhateverTheirBracketsHold) {
  // Constants whose values nest brackets among numbers, strings and comments that hold brackets
  // and semicolons: each value ends at its own ";", so every constant is declared, however the
  // strides fall.
  std::uint64_t state = 7;
  const auto next = [&state](std::uint64_t below) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % below;
  };
  const std::array<std::string_view, 8> pieces = {"12",       "$1F", "'a);b'",   "{ ); }",
                                                  "(* ]; *)", "#13", "Ord('(')", "1.5e3"};
  std::string text = "const\r\n", expected;
  for (int constant = 0; constant < 300; ++constant) {
    const std::string name = std::string("C").append(std::to_string(constant));
    text += name + ": array[1..3] of T = ";
    int depth = 0;
    for (std::uint64_t piece = 0, count = 1 + next(40); piece < count; ++piece) {
      const std::uint64_t what = next(10);
      if (what < 2) {
        text += what == 0 ? '(' : '[';
        ++depth;
      }
      text += std::string(pieces[next(pieces.size())]) + (next(3) == 0 ? ", " : " ");
    }
    for (; depth > 0; --depth)
      text += ')';
    text += ";\r\n";
    expected += name + ' ';
  }
  text += "var Kept: Byte;";
  for (const SkipperStrides strides :
       {SkipperStrides::Bytes, SkipperStrides::Sixteen, SkipperStrides::Widest}) {
    ReadingOptions options;
    options.strides = strides;
    const FileScopes scopes = ReadScopes(text, options);
    std::string declared;
    for (const Declaration& declaration : scopes.declarations)
      declared += std::string(scopes.NameOf(declaration)) + ' ';
    EXPECT_EQ(declared, expected + "Kept ") << static_cast<int>(strides);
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

namespace {

// The names `source` declares in `dialect`, in order: "Type.Member" for a member, "name@N" for
// a name in a region N deep (a routine's parameters and locals, a block's), "unit:Name" for a
// unit's own name, and a repeated parameter with "=" before it.
std::string Scopes(std::string_view source, Dialect dialect) {
  ReadingOptions options;
  options.dialect = dialect;
  const FileScopes scopes = ReadScopes(source, options);
  std::string shown;
  for (const Declaration& declared : scopes.declarations) {
    if (!shown.empty()) shown += ' ';
    if (declared.repeats != kNoIndex) shown += '=';
    if (declared.kind == DeclarationKind::Unit) shown += "unit:";
    if (declared.owner != kNoIndex) {
      shown += std::string(scopes.Letters(scopes.types[declared.owner].name)) + '.';
    }
    shown += scopes.NameOf(declared);
    if (const std::uint32_t depth = scopes.regions[declared.region].depth; depth > 0) {
      shown += '@' + std::to_string(depth);
    }
  }
  return shown;
}

TEST(ReadScopes, KnowsTheConstructsOfFreePascalAndDelphi) {
  struct Case {
    Dialect dialect;
    std::string_view source, expected;
  };
  const Case cases[] = {
      // Classes: fields, methods with their parameters, properties with index parameters,
      // visibility sections (strict ones too), class var and const sections, nested types.
      {Dialect::Fpc,
       "type TList = class(TObject)\n strict private FCount: Integer;\n strict protected\n"
       " class var Instances: Integer;\n public\n const Limit = 9;\n"
       " type TItem = record Key: Integer; end;\n"
       " constructor Create(ACount: Integer); function Get(I: Integer): TItem; virtual; abstract;\n"
       " property Items[Index: Integer]: TItem read Get; default;\n"
       " property Count: Integer read FCount write FCount stored False;\n end;",
       "TList TList.FCount TList.Instances TList.Limit TList.TItem TItem.Key TList.Create "
       "ACount@1 TList.Get I@1 TList.Items Index@1 TList.Count"},
      // Interfaces and dispinterfaces, with a GUID and dispids; a forward class and a class
      // reference declare no members.
      {Dialect::Delphi,
       "type IShape = interface(IInterface) ['{01234567-89AB-CDEF-0123-456789ABCDEF}']\n"
       " function Area: Double; property Name: string read GetName; end;\n"
       "IDisp = dispinterface ['{00000000-0000-0000-0000-000000000000}']\n"
       " procedure Run(Fast: Boolean); dispid 1; end;\n TLater = class; TClassRef = class of "
       "TLater;",
       "IShape IShape.Area IShape.Name IDisp IDisp.Run Fast@1 TLater TClassRef"},
      // Generics in both dialects' syntax, with constraints; specializations declare nothing.
      {Dialect::Fpc,
       "type generic TBox<T> = class Item: T; end;\n TIntBox = specialize TBox<Integer>;",
       "TBox T TBox.Item TIntBox"},
      {Dialect::Delphi,
       "type TPair<TKey, TValue: class, constructor> = record Key: TKey; Value: TValue; end;\n"
       "function Twice<T>(const X: T): T; begin end;",
       "TPair TKey TValue TPair.Key TPair.Value T@1 Twice X@1"},
      // Class and record helpers, attributes, advanced records with operators.
      {Dialect::Delphi,
       "type TStrHelper = record helper for string function Upper: string; end;\n"
       "TObjHelper = class helper(TBase) for TObject procedure Show; end;\n"
       "TNode = class [Weak] FParent: TNode; [Stored(False)] FName: string; end;\n"
       "TVec = record X, Y: Double; class operator Add(const A, B: TVec): TVec; end;",
       "TStrHelper TStrHelper.Upper TObjHelper TObjHelper.Show TNode TNode.FParent TNode.FName "
       "TVec TVec.X TVec.Y TVec.Add A@1 B@1"},
      // Free Pascal's operator overloads, with their result's name; resourcestring, threadvar,
      // exports; a variable's modifiers declare nothing.
      {Dialect::Fpc,
       "operator + (const A, B: TVec) R: TVec; begin R := A end;\n"
       "resourcestring SHello = 'hello';\nthreadvar Depth: Integer;\n"
       "var Errno: Integer; cvar; external;\nexports Run name 'run';",
       "A@1 B@1 R@1 SHello Depth Errno"},
      // Delphi's inline declarations and anonymous methods, in statements.
      {Dialect::Delphi,
       "procedure Run; begin var Total := 0; for var I := 1 to 3 do Inc(Total, I);\n"
       " const Limit: Integer = 5;\n Apply(procedure(Item: Integer) var Local: Byte; begin end);\n"
       "end;",
       "Run Total@2 I@3 Limit@4 Item@5 Local@5"},
      // Exception handlers' variables, with bodies; a method body's parameters repeat its
      // heading's.
      {Dialect::Fpc,
       "type TShape = class procedure Draw(Colour: Byte); end;\n"
       "procedure TShape.Draw(COLOUR: Byte); begin try except on E: Exception do Log(E); end;\n"
       " with Self do Paint; end;",
       "TShape TShape.Draw Colour@1 =Colour@1 E@2"},
      // A unit's own name, and the same words as names where a dialect leaves them unreserved.
      {Dialect::Tp55, "unit Shapes; interface var Class, Property, Try: Byte; implementation end.",
       "unit:Shapes Class Property Try"},
      // {$mode tp} in Free Pascal: the Object Pascal words are names again.
      {Dialect::Fpc, "{$mode tp} var Class: Byte; {$mode objfpc} type T = class F: Byte; end;",
       "Class T T.F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Scopes(c.source, c.dialect), c.expected) << c.source;
  }
}

TEST(ReadScopes, OpensARegionForEachRoutineBodyAndStatementScope) {
  const std::string source =
      "program P;\n"                                     // 0
      "procedure Outer(A: Byte);\n"                      // 11
      "  procedure Inner; begin end;\n"                  // 37
      "begin with R do begin X := 1 end; Y := 2 end;\n"  // 67
      "begin end.\n";
  const FileScopes scopes = ReadScopes(source, {});
  // The file, Outer (from its keyword to its end), Inner inside it, and the with body.
  ASSERT_EQ(scopes.regions.size(), 4u);
  const auto at = [&source](std::string_view text) { return source.find(text); };
  EXPECT_EQ(scopes.regions[1].begin, at("procedure Outer"));
  EXPECT_EQ(scopes.regions[1].end, at("; Y := 2 end;") + std::string("; Y := 2 end").size());
  EXPECT_EQ(scopes.regions[2].parent, 1u);
  EXPECT_EQ(scopes.regions[2].kind, RegionKind::Routine);
  EXPECT_EQ(scopes.regions[3].kind, RegionKind::With);
  EXPECT_EQ(scopes.regions[3].begin, at(" begin X"));
  EXPECT_EQ(scopes.regions[3].end, at("; Y := 2"));
  EXPECT_EQ(scopes.InnermostRegion(at("X := 1")), 3u);
  EXPECT_EQ(scopes.InnermostRegion(at("Y := 2")), 1u);
  EXPECT_EQ(scopes.InnermostRegion(at("begin end.")), 0u);
}

TEST(ReadScopes, ReadsIncludedFilesInPlaceAndUnitsUpToTheirImplementation) {
  const std::map<std::string, std::string> files = {
      {"consts.inc", "Limit = 3;\n{$I deeper.inc}\n"},
      {"deeper.inc", "\nDeep = 4;\n"},
  };
  std::vector<std::string> asked;
  const IncludeFinder finder = [&](std::string_view name,
                                   std::string_view includer) -> std::optional<IncludedFile> {
    asked.push_back(std::string(includer) + ">" + std::string(name));
    const auto found = files.find(std::string(name));
    if (found == files.end()) return std::nullopt;
    auto at = std::make_shared<std::size_t>(0);
    const std::string* text = &found->second;
    return IncludedFile{found->first, "key:" + found->first,
                        [text, at](char* buffer, std::size_t capacity) {
                          const std::size_t got = std::min(capacity, text->size() - *at);
                          std::memcpy(buffer, text->data() + *at, got);
                          *at += got;
                          return got;
                        }};
  };
  const std::string unit =
      "unit U;\ninterface\nconst {$I consts.inc} (*$I missing.inc*) {$I+} {$I %DATE%}\n"
      "Mine = 1;\nimplementation\nvar Hidden: Byte;\nend.\n";
  ReadingOptions options;
  options.path = "u.pas";
  options.includes = &finder;
  const FileScopes scopes = ReadScopes(unit, options);
  EXPECT_EQ(asked, (std::vector<std::string>{"u.pas>consts.inc", "consts.inc>deeper.inc",
                                             "u.pas>missing.inc"}));
  EXPECT_EQ(scopes.sources, (std::vector<std::string>{"u.pas", "consts.inc", "deeper.inc"}));
  std::string declared;
  for (const Declaration& d : scopes.declarations) {
    declared += std::string(scopes.NameOf(d)) + ":" + scopes.sources[d.source] + ":" +
                std::to_string(d.line) + (d.exported ? "+" : "") + " ";
  }
  EXPECT_EQ(declared,
            "U:u.pas:1+ Limit:consts.inc:1+ Deep:deeper.inc:2+ Mine:u.pas:4+ Hidden:u.pas:6 ");
  ASSERT_EQ(scopes.includes.size(), 1u);  // the file's own directives
  EXPECT_EQ(scopes.includes[0].key, "key:consts.inc");
  EXPECT_EQ(scopes.includes[0].at, unit.find(" (*$I missing"));
  EXPECT_EQ(scopes.interfaceEnd, unit.find("implementation"));
  // Read for what it gives its users, the unit stops at its implementation.
  options.interfaceOnly = true;
  const FileScopes interface = ReadScopes(unit, options);
  EXPECT_EQ(interface.declarations.size(), 4u);
}

TEST(ReadScopes, KnowsWhereAnIncludeStandsAndKeepsItsRegionsThere) {
  // The directive right after "interface" stands in the interface part (the lexer reads it
  // ahead of the parser); a heading's region in the included text closes where the directive
  // stands, not at the file's next token.
  const std::string heads = "procedure P(A: Byte);";
  const IncludeFinder finder = [&](std::string_view, std::string_view) {
    auto at = std::make_shared<std::size_t>(0);
    return std::optional<IncludedFile>(
        IncludedFile{"heads.inc", "heads", [&heads, at](char* buffer, std::size_t capacity) {
                       const std::size_t got = std::min(capacity, heads.size() - *at);
                       std::memcpy(buffer, heads.data() + *at, got);
                       *at += got;
                       return got;
                     }});
  };
  ReadingOptions options;
  options.includes = &finder;
  const std::string unit = "unit U; interface\n{$I heads.inc}\nimplementation {$I heads.inc} end.";
  const FileScopes scopes = ReadScopes(unit, options);
  ASSERT_EQ(scopes.includes.size(), 2u);
  EXPECT_TRUE(scopes.includes[0].inInterface);
  EXPECT_FALSE(scopes.includes[1].inInterface);
  ASSERT_GE(scopes.regions.size(), 2u);
  EXPECT_EQ(scopes.regions[1].begin, scopes.includes[0].at);
  EXPECT_EQ(scopes.regions[1].end, scopes.includes[0].at);
  // Read as its includer reads it, an include file's headings have no bodies.
  options.includes = nullptr;
  options.inInterface = true;
  EXPECT_EQ(ReadScopes("procedure P(A: Byte); compilerproc; procedure Q(B: Byte);", options)
                .regions[2]
                .parent,
            0u);
}

TEST(ReadScopes, ReadsASourceAWindowAtATimeAsAWholeText) {
  // Words, comments and strings across the edges of the windows the reader fills: the same
  // declarations, at the same places, as from the whole text in memory.
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    text += "type TRec" + n + " = record Field" + n + ": Integer; end;\r\n{ " +
            std::string(i % 97, 'c') + " }\r\nprocedure Run" + n + "(Arg: Byte); var Local" + n +
            ": Word; begin with R do X := '" + std::string(i % 89, 'q') + "'; end;\r\n";
  }
  const FileScopes whole = ReadScopes(text, {});
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    std::size_t next = 0;
    const FileScopes streamed = ReadScopes(
        [&](char* buffer, std::size_t capacity) {
          const std::size_t got = std::min({capacity, chunk, text.size() - next});
          std::memcpy(buffer, text.data() + next, got);
          next += got;
          return got;
        },
        ReadingOptions{});
    ASSERT_EQ(streamed.declarations.size(), whole.declarations.size()) << chunk;
    EXPECT_EQ(streamed.letters, whole.letters);
    for (std::size_t i = 0; i < whole.declarations.size(); ++i) {
      EXPECT_EQ(streamed.declarations[i].line, whole.declarations[i].line) << i;
      EXPECT_EQ(streamed.declarations[i].at, whole.declarations[i].at) << i;
    }
    ASSERT_EQ(streamed.regions.size(), whole.regions.size());
    for (std::size_t i = 0; i < whole.regions.size(); ++i) {
      EXPECT_EQ(streamed.regions[i].begin, whole.regions[i].begin) << i;
      EXPECT_EQ(streamed.regions[i].end, whole.regions[i].end) << i;
    }
  }
  EXPECT_EQ(whole.declarations.size(), 3000u * 5);
}

}  // namespace
