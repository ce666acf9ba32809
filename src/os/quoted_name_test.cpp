#include "os/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QuoteName, QuotesNamesWithControlBytesQuotesBackslashesOrBrokenUtf8AsGitDoes) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"prog.pas", "prog.pas"},
      {"my prog.pas", "my prog.pas"},
      {"src/sub/a.pas", "src/sub/a.pas"},
      {"K\xc3\xa4se \xe2\x82\xac \xf0\x9f\x98\x80.pas",
       "K\xc3\xa4se \xe2\x82\xac \xf0\x9f\x98\x80.pas"},
      {"a\nb.pas", "\"a\\nb.pas\""},
      {"e\x1b[31m.pas", "\"e\\033[31m.pas\""},
      {"\a\b\t\n\v\f\r", "\"\\a\\b\\t\\n\\v\\f\\r\""},
      {std::string("nul\0x", 5), "\"nul\\000x\""},
      {"del\x7f", "\"del\\177\""},
      {"say \"hi\".pas", "\"say \\\"hi\\\".pas\""},
      {"back\\slash.pas", "\"back\\\\slash.pas\""},
      // C1 controls in UTF-8 and raw, a lone high byte, a surrogate, an overlong form and a
      // sequence cut short: each byte escaped in octal, the readable rest kept.
      {"\xc2\x9b"
       "1m\xc3\xb6",
       "\"\\302\\2331m\xc3\xb6\""},
      {"x\x9b", "\"x\\233\""},
      {"\xff.pas", "\"\\377.pas\""},
      {"\xed\xa0\x80", "\"\\355\\240\\200\""},
      {"\xc0\xaf", "\"\\300\\257\""},
      {"end\xe2\x82", "\"end\\342\\202\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteName(c.name), c.shown) << c.shown;
  }
}

}  // namespace
