// The report formats of --check --report: each on two files' findings, the JSON and SARIF ones
// read back with the JSON library, so that their shape is checked rather than their spacing.
#include "fmt/word_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// The second word's byte column 9 differs from its character column 7, so a report that uses the
// wrong kind of column fails.
const std::vector<ChangedWord> kFirst = {
    {.offset = 0,
     .line = 1,
     .column = 1,
     .charColumn = 1,
     .word = "BEGIN",
     .spelling = "begin",
     .kind = ChangeKind::ReservedWord,
     .origin = "reserved word"},
    {.offset = 30,
     .line = 3,
     .column = 9,
     .charColumn = 7,
     .word = "MYNAME",
     .spelling = "myName",
     .kind = ChangeKind::DeclaredName,
     .origin = "lib/a.pas:4"},
};
const std::vector<ChangedWord> kSecond = {
    {.offset = 0,
     .line = 2,
     .column = 5,
     .charColumn = 5,
     .word = "writeln",
     .spelling = "Writeln",
     .kind = ChangeKind::StandardName,
     .origin = "built-in table"},
};

// Begin, File and End are called in the order a run calls them, with an empty file in the middle;
// the default second path holds ",", ":" and "%", which github escapes in a property.
std::string Report(ReportFormat format, std::string_view second = "b,c:%.pas") {
  WordReport report(format);
  std::string out = report.Begin();
  out += report.File("a.pas", kFirst);
  out += report.File("empty.pas", {});
  out += report.File(second, kSecond);
  return out + report.End();
}

TEST(WordReport, TextIsOneCompilerStyleLinePerWord) {
  EXPECT_EQ(Report(ReportFormat::Text),
            "a.pas:1:1: 'BEGIN' -> 'begin' (reserved word)\n"
            "a.pas:3:9: 'MYNAME' -> 'myName' (lib/a.pas:4)\n"
            "b,c:%.pas:2:5: 'writeln' -> 'Writeln' (built-in table)\n");
}

TEST(WordReport, GithubIsOneWorkflowCommandPerWordWithCharacterColumns) {
  // endColumn is the character column plus the word's length: 1 + 5 = 6, 7 + 6 = 13, 5 + 7 = 12.
  EXPECT_EQ(Report(ReportFormat::Github),
            "::warning file=a.pas,line=1,col=1,endColumn=6,title=orvelt-fmt::"
            "'BEGIN' -> 'begin' (reserved word)\n"
            "::warning file=a.pas,line=3,col=7,endColumn=13,title=orvelt-fmt::"
            "'MYNAME' -> 'myName' (lib/a.pas:4)\n"
            "::warning file=b%2Cc%3A%25.pas,line=2,col=5,endColumn=12,title=orvelt-fmt::"
            "'writeln' -> 'Writeln' (built-in table)\n");
}

TEST(WordReport, JsonIsOneArrayOfFindings) {
  const auto findings = nlohmann::json::parse(Report(ReportFormat::Json));
  ASSERT_TRUE(findings.is_array());
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[1], nlohmann::json::parse(R"({"path": "a.pas", "line": 3, "column": 9,
      "word": "MYNAME", "spelling": "myName", "source": "lib/a.pas:4"})"));
  // JSON keeps the path as given, with none of the github escapes.
  EXPECT_EQ(findings[2]["path"], "b,c:%.pas");
  // Begin alone, closed by "]", parses as an empty array, so Begin is no more than the opening
  // bracket.
  EXPECT_EQ(nlohmann::json::parse(WordReport(ReportFormat::Json).Begin() + "]"),
            nlohmann::json::array());
  WordReport none(ReportFormat::Json);
  // No File call: End alone closes the array.
  EXPECT_EQ(nlohmann::json::parse(none.Begin() + none.End()), nlohmann::json::array());
}

TEST(WordReport, SarifIsALogWithARulePerKindAndAFixPerResult) {
  // A path with a space checks PathUri's percent-encoding in the artifact URI.
  const auto log = nlohmann::json::parse(Report(ReportFormat::Sarif, "dir/my file.pas"));
  EXPECT_EQ(log["version"], "2.1.0");
  const auto& run = log["runs"][0];
  EXPECT_EQ(run["tool"]["driver"]["name"], "orvelt-fmt");
  EXPECT_EQ(run["columnKind"], "unicodeCodePoints");
  const auto& rules = run["tool"]["driver"]["rules"];
  ASSERT_EQ(run["results"].size(), 3u);
  // Holds only while every result's kind has a rule at the index RuleIndex gives it.
  for (const auto& result : run["results"]) {
    EXPECT_EQ(rules[result["ruleIndex"].get<std::size_t>()]["id"], result["ruleId"]);
  }
  const auto& declared = run["results"][1];
  EXPECT_EQ(declared["ruleId"], "declared-name");
  EXPECT_EQ(declared["message"]["text"], "'MYNAME' -> 'myName' (lib/a.pas:4)");
  // startColumn is the character column 7, not the byte column 9.
  const auto region = nlohmann::json::parse(R"({"startLine": 3, "startColumn": 7,
      "endColumn": 13})");
  EXPECT_EQ(declared["locations"][0]["physicalLocation"]["region"], region);
  const auto& change = declared["fixes"][0]["artifactChanges"][0];
  EXPECT_EQ(change["artifactLocation"]["uri"], "a.pas");
  EXPECT_EQ(change["replacements"][0]["deletedRegion"], region);
  EXPECT_EQ(change["replacements"][0]["insertedContent"]["text"], "myName");
  EXPECT_EQ(run["results"][2]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
            "dir/my%20file.pas");
  WordReport none(ReportFormat::Sarif);
  // With no finding, Begin and End still make a whole log whose results array is empty.
  EXPECT_EQ(nlohmann::json::parse(none.Begin() + none.End())["runs"][0]["results"],
            nlohmann::json::array());
}

}  // namespace
