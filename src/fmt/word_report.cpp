// This file implements the report formats; JSON and SARIF are made with nlohmann-json.
#include "fmt/word_report.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// This order is the order of the SARIF rules array that Begin writes, and RuleIndex returns
// positions in it, so each result's ruleIndex points at the rule with its own id.
constexpr std::array<ChangeKind, 6> kKinds = {ChangeKind::ReservedWord, ChangeKind::StandardName,
                                              ChangeKind::DialectName,  ChangeKind::ListedWord,
                                              ChangeKind::DeclaredName, ChangeKind::FirstLetter};

constexpr std::string_view kSarifSchema =
    "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json";

// A path is shown as given; one that is not UTF-8 gets U+FFFD for its bad bytes.
std::string Dump(const Json& value) {
  // Indent -1 gives compact output with no line breaks, so each JSON or SARIF finding takes one
  // line; the replace handler puts U+FFFD for bytes that are not UTF-8 instead of throwing.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// GitHub's workflow commands escape these in a property's value and in the message.
std::string EscapeGithub(std::string_view text, bool property) {
  // Each character is looked at once, so the "%" written for an escape is never escaped again; as
  // a property, "b,c:%.pas" becomes "b%2Cc%3A%25.pas".
  std::string escaped;
  for (const char c : text) {
    if (c == '%') {
      escaped += "%25";
    } else if (c == '\r') {
      escaped += "%0D";
    } else if (c == '\n') {
      escaped += "%0A";
    } else if (property && c == ':') {
      escaped += "%3A";
    } else if (property && c == ',') {
      escaped += "%2C";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// A relative path as a URI reference, an absolute one as a file URI: every byte but the
// unreserved characters and "/" percent-encoded.
std::string PathUri(std::string_view path) {
  std::string uri = path.starts_with('/') ? "file://" : "";
  for (const char c : path) {
    // Through unsigned char, a byte above 0x7F prints as two hex digits; `encoded` holds "%", the
    // two digits and the terminating NUL.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri += c;
    } else {
      char encoded[4];
      std::snprintf(encoded, sizeof encoded, "%%%02X", byte);
      uri += encoded;
    }
  }
  return uri;
}

std::size_t RuleIndex(ChangeKind kind) {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (kKinds[i] == kind) return i;
  }
  // A kind not in kKinds falls back to the first rule.
  return 0;
}

Json SarifResult(std::string_view path, const ChangedWord& word) {
  // endColumn is charColumn plus the byte length of the word, so "MYNAME" at character 7 ends at
  // 13.
  const Json region = {{"startLine", word.line},
                       {"startColumn", word.charColumn},
                       {"endColumn", word.charColumn + word.word.size()}};
  const Json artifact = {{"uri", PathUri(path)}};
  // One `region` serves as both the result's location and the fix's deletedRegion, and the fix
  // inserts the spelling there.
  return {
      {"ruleId", KindName(word.kind)},
      {"ruleIndex", RuleIndex(word.kind)},
      {"level", "warning"},
      {"message", {{"text", FindingMessage(word)}}},
      {"locations",
       Json::array({{{"physicalLocation", {{"artifactLocation", artifact}, {"region", region}}}}})},
      {"fixes",
       Json::array(
           {{{"description", {{"text", "Spell it '" + word.spelling + "'"}}},
             {"artifactChanges",
              Json::array({{{"artifactLocation", artifact},
                            {"replacements", Json::array({{{"deletedRegion", region},
                                                           {"insertedContent",
                                                            {{"text", word.spelling}}}}})}}})}}})},
  };
}

}  // namespace

std::optional<ReportFormat> FindReportFormat(std::string_view name) {
  if (name == "text") return ReportFormat::Text;
  if (name == "json") return ReportFormat::Json;
  if (name == "github") return ReportFormat::Github;
  if (name == "sarif") return ReportFormat::Sarif;
  return std::nullopt;
}

std::string FindingMessage(const ChangedWord& word) {
  return "'" + word.word + "' -> '" + word.spelling + "' (" + word.origin + ")";
}

std::string WordReport::Begin() const {
  if (format_ == ReportFormat::Json) return "[";
  if (format_ != ReportFormat::Sarif) return {};
  Json rules = Json::array();
  for (const ChangeKind kind : kKinds) {
    rules.push_back({{"id", KindName(kind)},
                     {"shortDescription", {{"text", KindDescription(kind)}}},
                     {"defaultConfiguration", {{"level", "warning"}}}});
  }
  const Json driver = {{"name", "orvelt-fmt"}, {"version", ORVELT_VERSION}, {"rules", rules}};
  // The log up to the opening of the run's results, which follow as they come.
  const std::string head = Dump({{"$schema", kSarifSchema},
                                 {"version", "2.1.0"},
                                 {"runs", Json::array({{{"tool", {{"driver", driver}}},
                                                        {"columnKind", "unicodeCodePoints"},
                                                        {"results", Json::array()}}})}});
  // With ordered_json, "results" is the last key, so the dump ends with "]}]}", which closes
  // results, the run, runs and the log; cutting them leaves the log open at its results, and End
  // writes them back.
  return head.substr(0, head.size() - std::string_view("]}]}").size());
}

std::string WordReport::File(std::string_view path, std::span<const ChangedWord> words) {
  std::string out;
  for (const ChangedWord& word : words) {
    switch (format_) {
      case ReportFormat::Text:
        out += std::string(path) + ':' + std::to_string(word.line) + ':' +
               std::to_string(word.column) + ": " + FindingMessage(word) + '\n';
        break;
      case ReportFormat::Github:
        out += "::warning file=" + EscapeGithub(path, true) + ",line=" + std::to_string(word.line) +
               ",col=" + std::to_string(word.charColumn) +
               ",endColumn=" + std::to_string(word.charColumn + word.word.size()) +
               ",title=orvelt-fmt::" + EscapeGithub(FindingMessage(word), false) + '\n';
        break;
      case ReportFormat::Json:
        // `first_` chooses the separator, so the first finding gets no leading comma and no
        // finding is followed by one.
        out += first_ ? "\n" : ",\n";
        out += Dump({{"path", path},
                     {"line", word.line},
                     {"column", word.column},
                     {"word", word.word},
                     {"spelling", word.spelling},
                     {"source", word.origin}});
        break;
      case ReportFormat::Sarif:
        out += first_ ? "\n" : ",\n";
        out += Dump(SarifResult(path, word));
        break;
    }
    // `first_` changes only per finding, so a file with an empty span of words leaves it and the
    // separators unchanged.
    first_ = false;
  }
  return out;
}

std::string WordReport::End() const {
  // With no finding, End follows Begin's "[" directly, giving "[]"; otherwise the last finding's
  // line is ended first.
  if (format_ == ReportFormat::Json) return first_ ? "]\n" : "\n]\n";
  if (format_ == ReportFormat::Sarif) return first_ ? "]}]}\n" : "\n]}]}\n";
  return {};
}
