// The exclude patterns as a .gitignore reads them, anchored at a project's directory, and the
// glob matcher under them.
#include "fmt/exclude_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cases call GlobMatches alone. "[a" shows an unclosed bracket read literally, and "*" on ""
// shows a star taking nothing.
TEST(GlobMatches, StarsStayInADirectoryAndDoubleStarsCrossThem) {
  const struct {
    std::string_view pattern, text;
    bool matches;
  } cases[] = {
      {"*.inc", "X.INC", true},
      {"*.inc", "a/x.inc", false},
      {"gen/*.pas", "gen/a.pas", true},
      {"gen/*.pas", "gen/sub/a.pas", false},
      {"**/gen/*.pas", "gen/a.pas", true},
      {"**/gen/*.pas", "x/y/GEN/a.PAS", true},
      {"**/gen/*.pas", "xgen/a.pas", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**", "a/x/y", true},
      {"a/**", "a", false},
      {"?.pas", "a.pas", true},
      {"?.pas", "ab.pas", false},
      {"[a-c]*.pas", "B1.pas", true},
      {"[!a-c]*.pas", "b1.pas", false},
      {"[!a-c]*.pas", "d1.pas", true},
      {"\\*.pas", "*.pas", true},
      {"\\*.pas", "a.pas", false},
      {"*", "", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY/c", false},
      {"[a", "[a", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GlobMatches(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;
}

TEST(ExcludePatterns, ReadAsAGitignoreAnchoredAtTheProject) {
  std::string refusal;
  // "/proj/abs" lies inside the project and becomes the anchored "abs". "names" has no '/', so it
  // matches a name at any depth, here the directory "NAMES" above "y.pas".
  const ExcludePatterns patterns({"vendor/", "/top", "./dot/", "gen/*.pas", "**/deep/*.inc",
                                  "*.BAK", "/proj/abs", "!keep.bak", "names"},
                                 "/proj", refusal);
  // Stops the test if any pattern was refused, since every case below assumes all nine are in
  // force.
  ASSERT_EQ(refusal, "");
  const struct {
    std::string_view path;
    bool directory, excluded;
  } cases[] = {
      {"/proj/vendor", true, true},
      {"/proj/a/vendor", true, true},
      {"/proj/vendor", false, false},       // "vendor/" takes directories only
      {"/proj/vendor/x.pas", false, true},  // inside an excluded directory
      {"/proj/top", false, true},
      {"/proj/a/top", false, false},
      {"/proj/dot/x.pas", false, true},
      {"/proj/a/dot/x.pas", false, false},
      {"/proj/gen/x.pas", false, true},
      {"/proj/a/gen/x.pas", false, false},
      {"/proj/a/b/deep/x.INC", false, true},
      {"/proj/old.bak", false, true},
      {"/proj/keep.bak", false, false},  // re-included by "!keep.bak"
      {"/proj/abs/x.pas", false, true},
      {"/proj/x/NAMES/y.pas", false, true},
      {"/elsewhere/vendor/x.pas", false, false},  // outside the project
      {"/proj/src/x.pas", false, false},
  };
  // Each path goes through Excludes, so the directories above a file are checked too.
  for (const auto& c : cases)
    EXPECT_EQ(patterns.Excludes(std::string(c.path), c.directory), c.excluded) << c.path;
}

TEST(ExcludePatterns, RefuseAPatternThatCanNeverMatch) {
  // Each is refused: "/usr/lib" as a root path outside "/proj" (when /usr exists and /proj/usr
  // does not), the ".." ones for climbing out once normalized, and "/", "./" and "." for naming
  // nothing.
  for (const std::string pattern : {"/usr/lib", "../other", "a/../../b", "/", "./", "."}) {
    std::string refusal;
    const ExcludePatterns patterns({"fine", pattern}, "/proj", refusal);
    EXPECT_NE(refusal, "") << pattern;
    // The refusal quotes the pattern as written.
    EXPECT_NE(refusal.find(pattern), std::string::npos) << refusal;
    // The valid "fine" before it is dropped as well.
    EXPECT_TRUE(patterns.Empty()) << pattern;
  }
}

}  // namespace
