/*
 * Tests the resolver on small Pascal sources held in memory. Sources reads each text's scopes,
 * links a file to the units it uses and to the files that include it, and builds a ScopeResolver
 * over those layers. ExpectScoped runs a text through the full and code-only conversions, whole
 * and in blocks of several sizes at each runnable vector level, and checks that every path gives
 * the same letters. Each test pairs an input with the text expected once names take the spelling
 * their resolved declaration, list or dialect gives.
 */
#include "convert/scope_resolver.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert/code_reference_scanner.h"
#include "convert/declarations.h"
#include "convert/reference_scanner.h"
#include "memory_conversion.h"

namespace {

// A few sources in memory, each read for its scopes; a file sees the units it uses among them
// (found by their headings) and, when another one includes it, what that one sees there.
class Sources {
 public:
  explicit Sources(Dialect dialect = kDefaultDialect) : dialect_(dialect) {}

  // The finder looks names up in texts_ when it is called, so every text added so far can be found
  // by an include directive.
  void Add(const std::string& name, const std::string& text) {
    texts_[name] = text;
    finder_ = [this](std::string_view included, std::string_view) -> std::optional<IncludedFile> {
      const auto found = texts_.find(std::string(included));
      if (found == texts_.end()) return std::nullopt;
      // Each found file gets its own read position, shared by copies of the reader so that reading
      // goes on where it stopped. The text pointer stays valid because std::map nodes do not move.
      auto at = std::make_shared<std::size_t>(0);
      const std::string* text = &found->second;
      return IncludedFile{found->first, found->first,
                          [text, at](char* buffer, std::size_t capacity) {
                            // Copies what remains, at most `capacity` bytes, and returns 0 once
                            // the whole text has been read.
                            const std::size_t got = std::min(capacity, text->size() - *at);
                            std::memcpy(buffer, text->data() + *at, got);
                            *at += got;
                            return got;
                          }};
    };
  }

  // The layers of `name`: the units of its uses clauses that are here, the later first.
  const ScopeResolver& Resolver(const std::string& name, const ProjectLookup* lists = nullptr,
                                const ProjectLookup* dialect = nullptr) {
    // Scopes are read once per file, at the first Resolver call after the file was added. If a
    // file is read before a text it includes is added, its include was looked for when that text
    // did not exist, so tests add included files first.
    for (const auto& [file, text] : texts_) {
      if (!scopes_.contains(file)) {
        scopes_[file] = std::make_unique<FileScopes>(ReadScopes(
            text,
            {.dialect = dialect_, .path = file, .interfaceOnly = false, .includes = &finder_}));
      }
    }
    ScopeLayers layers;
    layers.own = scopes_.at(name).get();
    // Uses are walked from the last, so the later unit lands first in layers.units, where the
    // resolver takes the first hit. Each unit is seen from its uses clause's `from`.
    for (auto used = layers.own->uses.rbegin(); used != layers.own->uses.rend(); ++used) {
      for (const auto& [file, scopes] : scopes_) {
        if (scopes->isUnit &&
            EqualIgnoringCase(scopes->Letters(scopes->unitName), layers.own->Letters(used->name))) {
          layers.units.push_back({scopes.get(), used->from});
        }
      }
    }
    // Every file with a directive whose key is `name` becomes an includer, placed where that
    // directive stands.
    for (const auto& [file, scopes] : scopes_) {
      for (const IncludeDirective& include : scopes->includes) {
        if (include.key == name) layers.includers.push_back({scopes.get(), include.at});
      }
    }
    // The resolvers and the scopes they point into are both owned here, so the returned reference
    // holds as long as Sources does.
    resolvers_.push_back(std::make_unique<ScopeResolver>(layers, lists, dialect));
    return *resolvers_.back();
  }

 private:
  Dialect dialect_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, std::unique_ptr<FileScopes>> scopes_;
  std::vector<std::unique_ptr<ScopeResolver>> resolvers_;
  IncludeFinder finder_;
};

// The conversion of `input` with `scopes` by both scanners of orvelt's conversion and of the
// code-only one, in blocks of several sizes. The code-only conversion gives the expected text too
// where no (* *) or // comment and no asm body stands in the input.
void ExpectScoped(std::string_view input, std::string_view expected, const ScopeResolver& scopes,
                  std::string_view letters = "") {
  const CaseOptions options = CaseOptionsFromLetters(letters);
  SCOPED_TRACE(testing::Message() << "input \"" << input << "\" options " << letters);
  EXPECT_EQ(ConvertByCharacters(input, options, scopes), expected);
  const std::string code = ConvertCodeByCharacters(input, options, kDefaultDialect, scopes);
  // The code-only output is held to `expected` only when the input has no (* or // and the default
  // conversion shows no asm. Otherwise it is only checked for agreeing with itself across blocks.
  const bool codeOnlyAlike =
      input.find("(*") == std::string_view::npos && input.find("//") == std::string_view::npos &&
      ConvertByCharacters(input, {}, scopes).find("asm") == std::string::npos;
  if (codeOnlyAlike) {
    EXPECT_EQ(code, expected) << "code only";
  }
  // Blocks of 18 and 40 bytes split words and lines across block ends, so the scoped result must
  // not depend on where a block stops. The code-only runs are compared with the whole-text
  // code-only result.
  for (VectorLevel level : RunnableVectorLevels()) {
    for (std::size_t blockSize : {std::size_t{18}, std::size_t{40}, std::size_t{300}, kBlockSize}) {
      EXPECT_EQ(ConvertScopedInMemory(input, options, scopes, blockSize, level), expected)
          << "blocks of " << blockSize << " level " << static_cast<int>(level);
      EXPECT_EQ(ConvertCodeScopedInMemory(input, options, kDefaultDialect, scopes, nullptr,
                                          blockSize, level),
                code)
          << "code only, blocks of " << blockSize << " level " << static_cast<int>(level);
    }
  }
}

// Traced: in Inner, COUNT is Outer's parameter and TOTAL is Inner's local. In Outer's body, TOTAL
// is Outer's local. In Twice, TWICE is the function and n is its parameter N. The main block sees
// only the globals and Twice.
TEST(ScopeResolver, ABareWordTakesTheInnermostDeclarationThatHoldsIt) {
  Sources sources;
  const std::string text =
      "program P;\n"
      "var Count: Integer; Total: Integer;\n"
      "procedure Outer(count: Integer);\n"
      "  var TOTAL: Byte;\n"
      "  procedure Inner;\n"
      "    var total: Word;\n"
      "  begin COUNT := TOTAL end;\n"
      "begin COUNT := TOTAL end;\n"
      "function Twice(N: Integer): Integer; begin TWICE := n * 2 end;\n"
      "begin COUNT := TOTAL + twice(n) end.\n";
  sources.Add("p.pas", text);
  ExpectScoped(text,
               "program P;\n"
               "var Count: Integer; Total: Integer;\n"
               "procedure Outer(count: Integer);\n"
               "  var TOTAL: Byte;\n"
               "  procedure Inner;\n"
               "    var total: Word;\n"
               "  begin count := total end;\n"
               "begin count := TOTAL end;\n"
               "function Twice(N: Integer): Integer; begin Twice := N * 2 end;\n"
               // A parameter is seen in its routine alone: the last n is no name here.
               "begin Count := Total + Twice(n) end.\n",
               sources.Resolver("p.pas"));
}

// A name where it is declared keeps its letters, whatever the region around it declares; a
// routine's body that repeats an earlier heading takes that heading's spelling, name and
// parameters alike.
TEST(ScopeResolver, ADeclarationKeepsItsSpellingWhereItStands) {
  struct Case {
    std::string text, expected;
  };
  // The cases cover a parameter named like its routine; a nested function shadowing its outer
  // routine inside that routine; an implementation heading taking its interface heading's letters;
  // a body taking its forward heading's; and an external heading whose parameter N is not seen in
  // the next routine.
  const Case cases[] = {
      {"program P;\nprocedure Show(SHOW: Boolean); begin if show then end;\nbegin show(true) "
       "end.\n",
       "program P;\nprocedure Show(SHOW: Boolean); begin if SHOW then end;\nbegin Show(True) "
       "end.\n"},
      {"program P;\nprocedure Area(X: Integer);\n  function AREA: Integer; begin end;\n"
       "begin area end;\nbegin end.\n",
       "program P;\nprocedure Area(X: Integer);\n  function AREA: Integer; begin end;\n"
       "begin AREA end;\nbegin end.\n"},
      {"unit U;\ninterface\nfunction Clamp(Value: Integer): Integer;\nimplementation\n"
       "FUNCTION CLAMP(VALUE: Integer): Integer; begin clamp := value end;\nend.\n",
       "unit U;\ninterface\nfunction Clamp(Value: Integer): Integer;\nimplementation\n"
       "function Clamp(Value: Integer): Integer; begin Clamp := Value end;\nend.\n"},
      {"program P;\nprocedure Later(N: Integer); forward;\nprocedure Now; begin later(1) end;\n"
       "procedure LATER(n: Integer); begin n end;\nbegin end.\n",
       "program P;\nprocedure Later(N: Integer); forward;\nprocedure Now; begin Later(1) end;\n"
       "procedure Later(N: Integer); begin N end;\nbegin end.\n"},
      // A heading without a body here (Turbo Pascal reserves the directive) sees nothing after.
      {"program P;\nprocedure Fast(N: Word); external;\nprocedure Slow; begin n; fast end;\n"
       "begin end.\n",
       "program P;\nprocedure Fast(N: Word); external;\nprocedure Slow; begin n; Fast end;\n"
       "begin end.\n"},
  };
  for (const Case& c : cases) {
    Sources sources;
    sources.Add("p.pas", c.text);
    ExpectScoped(c.text, c.expected, sources.Resolver("p.pas"));
  }
}

// two.pas neither uses nor includes one.pas, so One's couleur and TExt leave Two's letters as
// written.
TEST(ScopeResolver, ADeclarationInOneProgramChangesNoWordOfAnother) {
  Sources sources;
  sources.Add("one.pas", "program One; var couleur: Byte; TExt: Integer; begin end.\n");
  const std::string other = "program Two; var c: Couleur; t: text; begin Couleur := 1 end.\n";
  sources.Add("two.pas", other);
  ExpectScoped(other, "program Two; var c: Couleur; t: text; begin Couleur := 1 end.\n",
               sources.Resolver("two.pas"));
}

// Traced: drawshape is Shapes' DrawShape, skcircle is found first in Colours, the later unit, as
// SKCIRCLE, and RED is Red. SECRET, declared only in Shapes' implementation, is no name here, and
// the uses clause takes the units' spellings.
TEST(ScopeResolver, AUnitGivesItsInterfaceToTheFilesThatUseIt) {
  Sources sources;
  sources.Add("shapes.pas",
              "unit Shapes;\ninterface\ntype TKind = (skCircle, skSquare);\n"
              "procedure DrawShape(Kind: TKind);\nimplementation\nvar Secret: Byte;\n"
              "procedure DrawShape(Kind: TKind); begin end;\nend.\n");
  sources.Add("colours.pas",
              "unit Colours;\ninterface\nconst SKCIRCLE = 1; Red = 2;\nimplementation\nend.\n");
  const std::string main =
      "program Main;\nuses SHAPES, colours;\nbegin drawshape(skcircle); RED; SECRET end.\n";
  sources.Add("main.pas", main);
  // The later unit shadows the earlier; the implementation's names stay in their unit.
  ExpectScoped(
      main, "program Main;\nuses Shapes, Colours;\nbegin DrawShape(SKCIRCLE); Red; SECRET end.\n",
      sources.Resolver("main.pas"));
  // Here the uses clause comes after the const, so the first skcircle stands before the unit's
  // `from` and stays, while the second becomes skCircle.
  const std::string before = "program Early; const A = skcircle; uses Shapes; begin skcircle end.";
  sources.Add("early.pas", before);
  ExpectScoped(before, "program Early; const A = skcircle; uses Shapes; begin skCircle end.",
               sources.Resolver("early.pas"));
}

// Traced: SIZE is the global size everywhere, and after a dot KIND is TShape's Kind. In a with
// body, KIND is no bare name, so it falls to the member search. The bare KIND outside any with
// stays as written, and so does unknown, which is no member.
TEST(ScopeResolver, AWordAfterADotTakesAMember) {
  Sources sources;
  const std::string text =
      "program P;\n"
      "type TShape = record Kind, Size: Integer; end;\n"
      "var Shape: TShape; size: Integer; a: array[1..SIZE] of Byte;\n"
      "begin\n"
      "  SHAPE.KIND := SIZE;\n"
      "  with SHAPE do KIND := SIZE;\n"
      "  KIND := 1;\n"
      "  with shape do begin kind := 2 end;\n"
      "  a[1..SIZE] := shape.unknown;\n"
      "end.\n";
  sources.Add("p.pas", text);
  ExpectScoped(text,
               "program P;\n"
               "type TShape = record Kind, Size: Integer; end;\n"
               "var Shape: TShape; size: Integer; a: array[1..size] of Byte;\n"
               "begin\n"
               // After a dot, a member; in a with body a bare word is still a visible name first.
               "  Shape.Kind := size;\n"
               "  with Shape do Kind := size;\n"
               "  KIND := 1;\n"
               "  with Shape do begin Kind := 2 end;\n"
               "  a[1..size] := Shape.unknown;\n"
               "end.\n",
               sources.Resolver("p.pas"));
}

// Traced: TSHAPE.DRAW and COLOUR take the interface's letters, and FSIZE is TShape's member before
// the global fsize. The local FNAME shadows TBase's FName, and SHOW is TBase's Show, found through
// the ancestor in unit Base. In Other, which is no method, FSIZE is the global fsize.
TEST(ScopeResolver, AMethodSeesItsTypeAndItsAncestorsMembers) {
  Sources sources(Dialect::Fpc);
  sources.Add("base.pas",
              "unit Base;\ninterface\ntype TBase = class\n  FName: string;\n"
              "  procedure Show;\nend;\nimplementation\nprocedure TBase.Show; begin end;\nend.\n");
  const std::string text =
      "unit Shapes;\ninterface\nuses Base;\ntype TShape = class(TBase)\n  FSize: Integer;\n"
      "  procedure Draw(Colour: Byte);\nend;\nvar fsize: Byte;\nimplementation\n"
      "procedure TSHAPE.DRAW(COLOUR: Byte);\nvar FNAME: string;\n"
      "begin FSIZE := COLOUR; fname := ''; SHOW end;\n"
      "procedure Other; begin FSIZE := 1 end;\nend.\n";
  sources.Add("shapes.pas", text);
  ExpectScoped(
      text,
      "unit Shapes;\ninterface\nuses Base;\ntype TShape = class(TBase)\n  FSize: Integer;\n"
      "  procedure Draw(Colour: Byte);\nend;\nvar fsize: Byte;\nimplementation\n"
      // The method's parameters repeat its heading's; a local shadows a member.
      "procedure TShape.Draw(Colour: Byte);\nvar FNAME: string;\n"
      "begin FSize := Colour; FNAME := ''; Show end;\n"
      "procedure Other; begin fsize := 1 end;\nend.\n",
      sources.Resolver("shapes.pas"));
}

// consts.inc's names stand in main's const section, so MAXITEMS and HELPER take them, but AMOUNT,
// Helper's parameter, stays. body.inc, resolved alone, sees prog.pas's MaxItems and Count,
// declared before its directive, but not Other's Local.
TEST(ScopeResolver, IncludedDeclarationsStandWhereTheDirectiveStands) {
  Sources sources;
  sources.Add("consts.inc", "MaxItems = 10;\nprocedure Helper(Amount: Integer); begin end;\n");
  const std::string main =
      "program P;\nconst {$I consts.inc}\nvar a: array[1..MAXITEMS] of Byte;\n"
      "begin HELPER(maxitems); AMOUNT end.\n";
  sources.Add("main.pas", main);
  ExpectScoped(main,
               "program P;\nconst {$I consts.inc}\nvar a: array[1..MaxItems] of Byte;\n"
               "begin Helper(MaxItems); AMOUNT end.\n",
               sources.Resolver("main.pas"));
  // The included file sees what its includer sees where the directive stands: a routine's
  // locals only inside that routine.
  const std::string body = "procedure Show; begin Writeln(maxitems, count, local) end;\n";
  sources.Add("body.inc", body);
  sources.Add("prog.pas",
              "program Q;\nconst MaxItems = 3;\nvar Count: Byte;\n{$I body.inc}\n"
              "procedure Other; var Local: Byte; begin end;\nbegin end.\n");
  ExpectScoped(body, "procedure Show; begin Writeln(MaxItems, Count, local) end;\n",
               sources.Resolver("body.inc"));
}

// The list's MYNAME wins even over the declaration's own letters. The declared text wins over any
// dialect word, and strpas, declared nowhere, takes the Tp7 dialect's StrPas.
TEST(ScopeResolver, WordListsWinAndTheDialectComesLast) {
  Sources sources;
  const std::string text =
      "program P; var text: Byte; MyName: Integer; begin TEXT := myname + strpas end.";
  sources.Add("p.pas", text);
  ProjectWords words;
  ASSERT_FALSE(words.AddWordList("list.txt", "MYNAME\n"));
  words.AddDialect(Dialect::Tp7);
  const ProjectLookup lists(words.ListedWords()), dialect(words.DialectWords());
  ExpectScoped(text,
               "program P; var text: Byte; MYNAME: Integer; begin text := MYNAME + StrPas end.",
               sources.Resolver("p.pas", &lists, &dialect));
}

TEST(ScopeResolver, ExplainsWhereEachSpellingComesFrom) {
  Sources sources;
  sources.Add("p.pas", "program P;\nvar\n  Count: Integer;\nbegin end.\n");
  ProjectWords words;
  ASSERT_FALSE(words.AddWordList("list.txt", "\nMyName\n"));
  words.AddDialect(Dialect::Tp7);
  const ProjectLookup lists(words.ListedWords()), dialect(words.DialectWords());
  const ScopeResolver& resolver = sources.Resolver("p.pas", &lists, &dialect);
  const Resolution count = resolver.Resolve("COUNT", 40, false);
  EXPECT_EQ(count.knowledge.spelling, "Count");
  ASSERT_EQ(count.origin.kind, WordOrigin::Kind::Declaration);
  const Declaration& declared = count.origin.scopes->declarations[count.origin.declaration];
  EXPECT_EQ(count.origin.scopes->sources[declared.source], "p.pas");
  EXPECT_EQ(declared.line, 3u);
  const Resolution listed = resolver.Resolve("myname", 40, false);
  ASSERT_EQ(listed.origin.kind, WordOrigin::Kind::List);
  EXPECT_EQ(listed.origin.word->origin, "list.txt:2");
  const Resolution dialectWord = resolver.Resolve("strpas", 40, false);
  ASSERT_EQ(dialectWord.origin.kind, WordOrigin::Kind::Dialect);
  EXPECT_EQ(dialectWord.origin.word->origin, "dialect tp7");
  EXPECT_EQ(resolver.Resolve("writeln", 40, false).origin.kind, WordOrigin::Kind::None);
}

// The text is converted as file 1 and again as file 2. Each run changes count and COUNT and keeps
// the declaration and the last Count, giving Count 4 changed, 4 kept and 2 files, while P is
// counted but never changed. const_cast is needed because Resolver returns a const reference.
TEST(ScopeResolver, TalliesTheUsesEachOriginChangesAndKeeps) {
  Sources sources;
  const std::string text = "program P; var Count: Integer; begin count := COUNT + Count end.";
  sources.Add("p.pas", text);
  const ScopeResolver& resolver = sources.Resolver("p.pas");
  SpellingTally tally({});
  const_cast<ScopeResolver&>(resolver).SetTally(&tally);
  tally.StartFile(1);
  ConvertScopedInMemory(text, {}, resolver);
  tally.StartFile(2);
  ConvertScopedInMemory(text, {}, resolver);
  ASSERT_EQ(tally.Entries().size(), 2u);  // the program's name and Count
  for (const auto& [key, entry] : tally.Entries()) {
    const auto& [resolution, counts] = entry;
    if (resolution.knowledge.spelling == "P") {
      EXPECT_EQ(counts.changed, 0u);
      EXPECT_EQ(counts.files, 0u);
      continue;
    }
    EXPECT_EQ(resolution.knowledge.spelling, "Count");
    EXPECT_EQ(counts.changed, 4u);
    EXPECT_EQ(counts.kept, 4u);  // the declaration and the last use, twice
    EXPECT_EQ(counts.files, 2u);
  }
}

}  // namespace
