// The README's recipes, run as its reader runs them: the demo and the diff it shows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "run_binary.h"
#include "temp_dir.h"

namespace {

std::string Readme() {
  return ReadFile(std::string(ORVELT_SOURCE_DIR) + "/README.md");
}

// The indented block that follows the README's paragraph ending in `lead`, without its indent.
std::string BlockAfter(std::string_view lead) {
  const std::string readme = Readme();
  std::size_t at = readme.find(std::string(lead) + "\n\n");
  if (at == std::string::npos) {
    ADD_FAILURE() << "the README has no paragraph ending in " << lead;
    return "";
  }
  at += lead.size() + 2;
  std::string block;
  while (at < readme.size() && readme.compare(at, 4, "    ") == 0) {
    const std::size_t end = readme.find('\n', at);
    block += readme.substr(at + 4, end - at - 4) + "\n";
    at = end + 1;
  }
  return block;
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(Readme, DemoShowsTheDiffOfTheSampleThatOrveltMakes) {
  const std::string diff = FindProgram("diff");
  if (diff.empty()) GTEST_SKIP() << "diff is not installed";
  const TempDir dir;
  dir.Write("demo.pas", ReadFile(std::string(ORVELT_SOURCE_DIR) + "/sample/demo.pas"));
  ASSERT_EQ(RunBinary({.args = {"demo"}, .dir = dir.path()}).status, 0);

  const BinaryResult shown =
      RunBinary({.args = {"-u", "demo.old", "demo.pas"}, .binary = diff, .dir = dir.path()});
  EXPECT_EQ(shown.status, 1);
  const std::string excerpt = BlockAfter("Among the lines of that diff:");
  EXPECT_NE(excerpt, "");
  EXPECT_NE(WithoutCarriageReturns(shown.out).find(excerpt), std::string::npos) << shown.out;
}

}  // namespace
