// The reading of git's zero-context diff and of its quoted paths. The questions to git themselves
// are tested with the real git, through the real binary.
#include "fmt/git_changes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Covers names left as they are (even with a space), named escapes, escaped quote and backslash,
// and octal escapes: two-byte sequences and a single byte "\033".
TEST(GitPath, UndoesGitsQuotingOfAPath) {
  const struct {
    std::string_view quoted, plain;
  } cases[] = {
      {"b/plain.pas", "b/plain.pas"},
      {"b/with space.pas", "b/with space.pas"},
      {R"("b/t\tab.pas")", "b/t\tab.pas"},
      {R"("b/q\"uote\\.pas")", "b/q\"uote\\.pas"},
      {R"("b/\303\251t\303\251.pas")", "b/\xc3\xa9t\xc3\xa9.pas"},
      {R"("b/new\nline\033.pas")", "b/new\nline\x1b.pas"},
  };
  // The quoted form is streamed into the failure message to show which case failed.
  for (const auto& c : cases)
    EXPECT_EQ(UnquoteGitPath(c.quoted), c.plain) << c.quoted;
}

TEST(ZeroContextDiff, TakesTheNewSideOfEachHunk) {
  // Removed and added lines that look like headers are content, counted by their hunk.
  const std::string diff =
      "diff --git a/a.pas b/a.pas\n"
      "index 1..2 100644\n"
      "--- a/a.pas\n"
      "+++ b/a.pas\n"
      "@@ -2 +2,2 @@ program A;\n"
      "-+++ b/fake.pas\n"
      "+diff --git a/x b/x\n"
      "++++ b/fake2.pas\n"
      "@@ -10,3 +11,0 @@\n"
      "-gone\n-gone\n-gone\n"
      "@@ -20 +20 @@\n"
      "-x\n+y\n"
      "\\ No newline at end of file\n"
      "diff --git \"a/t\\tab.pas\" \"b/t\\tab.pas\"\n"
      "new file mode 100644\n"
      "--- /dev/null\n"
      "+++ \"b/t\\tab.pas\"\n"
      "@@ -0,0 +1,3 @@\n"
      "+a\n+b\n+c\n"
      "diff --git a/my file.pas b/my file.pas\n"
      "--- a/my file.pas\t\n"
      "+++ b/my file.pas\t\n"
      "@@ -1 +1 @@\n"
      "-q\n+Q\n"
      "diff --git a/gone.pas b/gone.pas\n"
      "deleted file mode 100644\n"
      "--- a/gone.pas\n"
      "+++ /dev/null\n"
      "@@ -1 +0,0 @@\n"
      "-x\n"
      "diff --git a/old.pas b/moved.pas\n"
      "similarity index 90%\n"
      "rename from old.pas\n"
      "rename to moved.pas\n"
      "--- a/old.pas\n"
      "+++ b/moved.pas\n"
      "@@ -4 +4 @@\n"
      "-x\n+y\n";
  const auto changed = ParseZeroContextDiff(diff);
  const auto ranges = [&](const std::string& path) {
    std::string text;
    const auto found = changed.find(path);
    if (found == changed.end()) return std::string("(none)");
    for (const LineRange& range : found->second)
      text += std::to_string(range.first) + ":" + std::to_string(range.last) + " ";
    return text;
  };
  // "-2 +2,2" gives 2:3, the removal-only "-10,3 +11,0" gives nothing, and "-20 +20" gives 20:20.
  EXPECT_EQ(ranges("a.pas"), "2:3 20:20 ");
  // The quoted header name is unquoted into a key holding a real tab.
  EXPECT_EQ(ranges("t\tab.pas"), "1:3 ");
  // The tab git appends after a name with a space is dropped.
  EXPECT_EQ(ranges("my file.pas"), "1:1 ");
  EXPECT_EQ(ranges("moved.pas"), "4:4 ");
  // The deleted file's new side is /dev/null, so it has no entry.
  EXPECT_EQ(ranges("gone.pas"), "(none)");
  // Hunk lines that looked like headers were counted as content and named no file.
  EXPECT_EQ(ranges("fake.pas"), "(none)");
  EXPECT_EQ(ranges("fake2.pas"), "(none)");
  EXPECT_EQ(changed.size(), 4u);
}

}  // namespace
