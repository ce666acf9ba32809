/*
 * Checks Find against a temporary tree that holds two spellings of one include file, each case
 * naming the expected path or "" where some part matches nothing. Also checks JoinPath and
 * DirectoryOf on relative, trailing-slash and root inputs.
 */
#include "os/caseless_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "temp_dir.h"

namespace {

TEST(CaselessPaths, FindsEachPartAsItIsOrInAnyLetterCase) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "Inc").c_str(), 0755), 0);
  dir.Write("Inc/CRT.INC", "");
  // Both spellings exist so that a name matching neither exactly must choose between them.
  // Capitals sort before small letters, so "CRT.INC" wins.
  dir.Write("Inc/crt.inc", "");
  dir.Write("Unit1.PAS", "");
  CaselessPaths paths;
  struct Case {
    std::string name, found;
  };
  const Case cases[] = {
      {"Unit1.PAS", dir.path() + "/Unit1.PAS"},
      {"unit1.pas", dir.path() + "/Unit1.PAS"},
      {"inc/crt.inc", dir.path() + "/Inc/crt.inc"},  // as it is, where it is
      {"INC/Crt.Inc", dir.path() + "/Inc/CRT.INC"},  // else the first in byte order
      {"inc/../UNIT1.pas", dir.path() + "/Inc/../Unit1.PAS"},
      {"missing.pas", ""},
      {"inc/missing/crt.inc", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(paths.Find(dir.path(), c.name), c.found) << c.name;
  // An absolute name ignores the directory argument, which here does not even exist.
  EXPECT_EQ(paths.Find("/nowhere", dir.path() + "/UNIT1.pas"), dir.path() + "/Unit1.PAS");
}

TEST(CaselessPaths, JoinsAndSplitsPaths) {
  EXPECT_EQ(JoinPath(".", "a.pas"), "a.pas");
  EXPECT_EQ(JoinPath("", "a.pas"), "a.pas");
  EXPECT_EQ(JoinPath("src/", "a.pas"), "src/a.pas");
  EXPECT_EQ(JoinPath("src", "inc/a.inc"), "src/inc/a.inc");
  EXPECT_EQ(DirectoryOf("a.pas"), ".");
  EXPECT_EQ(DirectoryOf("src/sub/a.pas"), "src/sub");
  EXPECT_EQ(DirectoryOf("/a.pas"), "/");
}

}  // namespace
