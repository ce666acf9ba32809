/*
 * Tests the character-at-a-time code-only conversion. ExpectConversions runs table-driven cases in
 * every listed dialect and letter case, checking both that expected text is left alone and that
 * input becomes it; the other tests fix asm and end spellings under three option sets, the cut at
 * byte 26, and project words winning over the dialect's tables.
 */
#include "convert/code_reference_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_cases.h"
#include "convert/project_words.h"

namespace {

// Each case is converted in lower case, in capitals and in alternating case; the words in
// backquotes take the spelling written there, every other byte keeps the input's.
void ExpectConversions(const std::vector<CodeCase>& cases, const CaseOptions& options = {}) {
  for (const CodeCase& c : cases) {
    for (const Dialect dialect : c.dialects) {
      for (const LetterCase letters : kLetterCases) {
        const CodeCaseText text = Expand(c.text, letters);
        SCOPED_TRACE(std::string(NameOf(dialect)) + ": " + text.input);
        // Converting text that is already in its expected spelling must change nothing, so each
        // expected text is also a fixed point of the conversion.
        EXPECT_EQ(ConvertCodeByCharacters(text.expected, options, dialect), text.expected)
            << "stable";
        EXPECT_EQ(ConvertCodeByCharacters(text.input, options, dialect), text.expected);
      }
    }
  }
}

TEST(CodeOnlyConversion, KeepsCommentsStringsAndDirectives) {
  ExpectConversions(kCommentAndStringCases);
}

TEST(CodeOnlyConversion, KeepsAsmBodiesAndNumbers) {
  ExpectConversions(kAsmAndNumberCases);
}

TEST(CodeOnlyConversion, KeepsSkipRegions) {
  ExpectConversions(kSkipRegionCases);
}

TEST(CodeOnlyConversion, FollowsEachDialect) {
  ExpectConversions(kDialectCases);
}

TEST(CodeOnlyConversion, SpellsAsmAndEndAsReservedWordsUnderTheOptions) {
  const CaseOptions upper = {.OptUppercase = true};
  const CaseOptions first = {.OptFirst = true};
  const CaseOptions firstReserved = {.OptReserved = true, .OptFirst = true};
  // MOV in the asm body and the $ff number keep their letters under every option set; only asm and
  // the end that closes the body take reserved-word spelling.
  const std::string text = "begin asm MOV ax, 1 end; count := $ff end.";
  for (const Dialect dialect : kAllDialects) {
    EXPECT_EQ(ConvertCodeByCharacters(text, upper, dialect),
              "BEGIN ASM MOV ax, 1 END; count := $ff END.");
    EXPECT_EQ(ConvertCodeByCharacters(text, first, dialect),
              "begin asm MOV ax, 1 end; Count := $ff end.");
    EXPECT_EQ(ConvertCodeByCharacters(text, firstReserved, dialect),
              "Begin Asm MOV ax, 1 End; Count := $ff End.");
  }
}

TEST(CodeOnlyConversion, EndsItsTextAtTheFirstCtrlZ) {
  // The blank and BEGIN after byte 26 are dropped from the output, and the default options
  // lower-case the reserved words before it.
  EXPECT_EQ(ConvertCodeByCharacters("BEGIN END.\x1a BEGIN", {}, Dialect::Fpc), "begin end.");
}

TEST(CodeOnlyConversion, KnowsProjectWordsBeforeTheDialect) {
  ProjectWords words;
  words.AddDeclaration("Text", "a.pas", 1);
  words.AddDeclaration("myName", "a.pas", 2);
  const ProjectLookup lookup(words.Words());
  // The comment { myname } keeps its bytes, while TEXT and MYNAME take their declared spellings.
  EXPECT_EQ(
      ConvertCodeByCharacters("TEXT := MYNAME; { myname } WRITELN", {}, Dialect::Tp55, &lookup),
      "Text := myName; { myname } Writeln");
}

}  // namespace
