// This file implements the reading of the README's blocks.
#include "readme_text.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

std::string Readme() {
  return ReadFile(std::string(ORVELT_SOURCE_DIR) + "/README.md");
}

// Finds the first place where `lead` is directly followed by a blank line. It then gathers the
// lines after it that start with four spaces, without those spaces. For example, "Run:\n\n
// make\n    test\n" gives "make\ntest\n".
std::string ReadmeBlockAfter(std::string_view lead) {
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
