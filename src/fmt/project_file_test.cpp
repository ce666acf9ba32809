// The project file read into the settings: each key, what its values become, and the one line
// that refuses a file, naming its line and key.
#include "fmt/project_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace {

TEST(ProjectFile, LaysItsKeysOverTheSettings) {
  TempDir dir;
  dir.Write("orvelt.toml",
            "uppercase = true\nfirst = false\ndeclared = true\n"
            "extensions = [\"pas\", \".PP\"]\nexclude = [\"vendor\", \"gen/*.pas\"]\n"
            "words = [\"MyUnit\",\n  \"SQL\"]\nword-files = [\"style/words.txt\"]\n"
            "dialect = \"TP7\"\nclassic = true\ndeclared-in = [\"../rtl\", \"lib/./units\"]\n");
  FmtSettings settings;
  settings.caseOptions.OptFirst = true;  // from the command line: the file adds, never takes away
  settings.wordFiles = {"mine.txt"};
  settings.declaredIn = {"here"};
  ASSERT_EQ(ApplyProjectFile(dir / "orvelt.toml", settings), "");
  EXPECT_TRUE(settings.caseOptions.OptUppercase);
  EXPECT_TRUE(settings.caseOptions.OptFirst);
  EXPECT_FALSE(settings.caseOptions.OptReserved);
  EXPECT_TRUE(settings.declared);
  EXPECT_EQ(settings.extensions, (std::vector<std::string>{".pas", ".PP"}));
  EXPECT_EQ(settings.exclude, (std::vector<std::string>{"vendor", "gen/*.pas"}));
  EXPECT_EQ(settings.words,
            (std::vector<std::pair<std::string, std::size_t>>{{"MyUnit", 6}, {"SQL", 7}}));
  // Word lists of the project file apart from the command line's, which win over them; library
  // directories after the command line's; both relative to the project file.
  EXPECT_EQ(settings.wordFiles, std::vector<std::string>{"mine.txt"});
  EXPECT_EQ(settings.projectWordFiles, std::vector<std::string>{dir / "style/words.txt"});
  const std::string parent = std::filesystem::path(dir.path()).parent_path().string();
  EXPECT_EQ(settings.declaredIn,
            (std::vector<std::string>{"here", parent + "/rtl", dir / "lib/units"}));
  EXPECT_EQ(settings.dialect, Dialect::Tp7);
  EXPECT_TRUE(settings.classic);
  EXPECT_EQ(settings.projectFile, dir / "orvelt.toml");
  EXPECT_EQ(settings.projectDir, dir.path());
}

TEST(ProjectFile, RefusesWithTheLineAndTheKey) {
  struct Case {
    std::string_view text, refusal;  // the refusal after "orvelt.toml:"
  };
  const Case cases[] = {
      {"first = true\ncolour = 1\n", "2: key 'colour': unknown key"},
      {"uppercase = \"yes\"\n", "1: key 'uppercase': not a boolean (true or false)"},
      {"\n\nexclude = \"vendor\"\n", "3: key 'exclude': not an array of strings"},
      {"extensions = [\".pas\",\n 3]\n", "2: key 'extensions': not an array of strings"},
      {"words = [\"\"]\n", "1: key 'words': an empty string"},
      {"dialect = \"tp6\"\n",
       "1: key 'dialect': 'tp6' is not a known dialect (tp55, tp7, fpc, delphi)"},
      {"\ndialect = 7\n", "2: key 'dialect': not a string"},
      {"classic = 1\n", "1: key 'classic': not a boolean (true or false)"},
      {"first = true\nfirst = false\n", "2: "},
      {"uppercase = \n", "1: "},
  };
  TempDir dir;
  for (const Case& c : cases) {
    dir.Write("orvelt.toml", c.text);
    FmtSettings settings;
    const std::string refusal = ApplyProjectFile(dir / "orvelt.toml", settings);
    SCOPED_TRACE(testing::Message() << c.text << " gave " << refusal);
    // A parse error's own wording is the parser's; its place is the file's.
    EXPECT_TRUE(refusal.starts_with(dir / "orvelt.toml:" + std::string(c.refusal)));
    EXPECT_EQ(refusal.find('\n'), std::string::npos);
  }
  FmtSettings settings;
  EXPECT_EQ(ApplyProjectFile(dir / "missing.toml", settings),
            dir / "missing.toml" + ": No such file or directory");
}

}  // namespace
