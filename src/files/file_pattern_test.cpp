/*
 * Tests SplitFilePattern on a table of cases and StemOfEntryName on single calls. The cases
 * include "/" turned into "\", a drive colon ending the directory, a dot inside the directory not
 * taken as the extension, and a trailing dot kept as the whole extension.
 */
#include "files/file_pattern.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitFilePattern, SplitsDirectoryNameAndExtension) {
  struct Case {
    std::string_view spec, dir, name, ext;
  };
  const Case cases[] = {
      {"prog", "", "prog", ""},
      {"prog.inc", "", "prog", ".inc"},
      {"prog.", "", "prog", "."},
      {"src\\prog.pas", "src\\", "prog", ".pas"},
      {"src/prog", "src\\", "prog", ""},
      {"/abs/dir/Prog.PAS", "\\abs\\dir\\", "Prog", ".PAS"},
      {"C:prog", "C:", "prog", ""},
      {"C:\\src\\*.*", "C:\\src\\", "*", ".*"},
      {"a.b\\prog", "a.b\\", "prog", ""},
      {"a.b.c", "", "a.b", ".c"},
      {"dir\\", "dir\\", "", ""},
      {".pas", "", "", ".pas"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const FilePattern parts = SplitFilePattern(c.spec);
    EXPECT_EQ(parts.Dir, c.dir) << c.spec;
    EXPECT_EQ(parts.Name, c.name) << c.spec;
    EXPECT_EQ(parts.Ext, c.ext) << c.spec;
  }
}

TEST(StemOfEntryName, DropsOnlyTheLastExtension) {
  EXPECT_EQ(StemOfEntryName("PROG.PAS"), "PROG");
  EXPECT_EQ(StemOfEntryName("a.b.pas"), "a.b");
  EXPECT_EQ(StemOfEntryName("prog"), "prog");
  // An entry name has no directory part, so ":" and "\" stay in the stem.
  EXPECT_EQ(StemOfEntryName("a:b.pas"), "a:b");
  EXPECT_EQ(StemOfEntryName("x\\y.pas"), "x\\y");
}

}  // namespace
