// This file implements the lookup of orvelt.toml and the reading of its keys with toml++.
#include "fmt/project_file.h"

#include <sys/stat.h>

#include <toml++/toml.h>
#include <algorithm>
#include <filesystem>

#include "fmt/whole_inputs.h"
#include "os/quoted_name.h"

namespace {

constexpr std::string_view kUnknownKey = "unknown key";
constexpr std::string_view kNotBoolean = "not a boolean (true or false)";
constexpr std::string_view kNotStrings = "not an array of strings";
constexpr std::string_view kEmptyString = "an empty string";
constexpr std::string_view kNotString = "not a string";

// How deep a project file may nest: far beyond any real one, and far below what the parser's
// recursion survives.
constexpr std::size_t kDeepestNesting = 64;
constexpr std::string_view kTooDeep = "nested deeper than 64 levels (arrays, tables, dotted keys)";

// Where a refusal points: "PATH:LINE: key 'NAME': WHAT".
std::string Refusal(const std::string& path, std::size_t lineNumber, std::string_view key,
                    std::string_view what) {
  std::string line = QuoteName(path) + ":" + std::to_string(lineNumber) + ": ";
  if (!key.empty()) line += "key '" + std::string(key) + "': ";
  for (const char c : what)
    line += c == '\n' ? ' ' : c;
  return line;
}

std::string Refusal(const std::string& path, const toml::source_region& where, std::string_view key,
                    std::string_view what) {
  return Refusal(path, where.begin.line, key, what);
}

// Where the string that opens at `i` (basic or literal, on one line or tripled on several)
// ends: the index of its last quote, or of the byte before the line feed that leaves it
// unterminated (the parser refuses that). Counts the line feeds inside it into `line`.
std::size_t StringEnd(std::string_view text, std::size_t i, std::size_t& line) {
  const char quote = text[i];
  const std::string tripled(3, quote);
  const std::size_t width = text.substr(i, 3) == tripled ? 3 : 1;
  const std::string_view close = std::string_view(tripled).substr(0, width);
  for (std::size_t j = i + width; j < text.size();) {
    if (text.substr(j, width) == close) return j + width - 1;
    if (text[j] == '\n') {
      if (width == 1) return j - 1;
      ++line;
    }
    const bool escape = quote == '"' && text[j] == '\\' && j + 1 < text.size();
    if (escape && text[j + 1] == '\n') ++line;
    j += escape ? 2 : 1;
  }
  return text.size() - 1;
}

// The line at which `text` nests deeper than kDeepestNesting, 0 when it does not: arrays and
// inline tables open, plus the parts of the dotted key being read (a table heading's or a key's
// before its "="), outside strings and comments. A float's point in a value is no key part.
std::size_t TooDeepAt(std::string_view text) {
  std::string brackets;  // the open '[' and '{' of values, innermost last
  std::size_t line = 1;
  std::size_t keyParts = 0;
  bool keySide = true;  // reading a key (or a heading) rather than a value
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = StringEnd(text, i, line);
      continue;
    }
    switch (c) {
      case '#':
        while (i + 1 < text.size() && text[i + 1] != '\n')
          ++i;
        break;
      case '\n':
        ++line;
        if (brackets.empty()) keySide = true, keyParts = 0;
        break;
      case '.':
        if (keySide) ++keyParts;
        break;
      case '=':
        keySide = false;
        keyParts = 0;
        break;
      case '[':
      case '{':
        if (keySide && brackets.empty()) break;  // a heading, [name] or [[name]]
        brackets += c;
        keySide = c == '{';
        keyParts = 0;
        break;
      case ']':
      case '}':
        if (!brackets.empty()) brackets.pop_back();
        break;
      case ',':
        keySide = !brackets.empty() && brackets.back() == '{';
        keyParts = 0;
        break;
      default:
        break;
    }
    if (brackets.size() + keyParts > kDeepestNesting) return line;
  }
  return 0;
}

// Reads an array of non-empty strings; returns the refusal of a value that is not one.
std::string ReadStrings(const std::string& path, std::string_view key, const toml::node& node,
                        std::vector<std::string>& into) {
  const toml::array* array = node.as_array();
  if (array == nullptr) return Refusal(path, node.source(), key, kNotStrings);
  into.clear();
  for (const toml::node& element : *array) {
    const auto* text = element.as_string();
    if (text == nullptr) return Refusal(path, element.source(), key, kNotStrings);
    if (text->get().empty()) return Refusal(path, element.source(), key, kEmptyString);
    into.push_back(text->get());
  }
  return {};
}

}  // namespace

std::string FindProjectFile() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::current_path(error);
  if (error) return {};
  std::string up;
  for (;;) {
    struct stat status;
    if (::stat((dir / kProjectFileName).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      return up + std::string(kProjectFileName);
    }
    if (dir == dir.root_path() || !dir.has_parent_path()) return {};
    dir = dir.parent_path();
    up += "../";
  }
}

std::string FindProjectFileFrom(const std::string& start) {
  std::filesystem::path dir = std::filesystem::path(start).lexically_normal();
  if (dir.empty()) dir = ".";
  for (;;) {
    struct stat status;
    const std::filesystem::path candidate = dir / kProjectFileName;
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      return candidate.string();
    }
    if (dir == dir.root_path() || !dir.has_parent_path() || dir.parent_path() == dir) return {};
    dir = dir.parent_path();
  }
}

std::string ApplyProjectFile(const std::string& path, FmtSettings& settings) {
  std::string text;
  if (std::string failure = ReadWholeInput(path, text, kLargestSettingsFile); !failure.empty()) {
    return QuoteName(path) + ": " + failure;
  }
  if (const std::size_t line = TooDeepAt(text)) return Refusal(path, line, {}, kTooDeep);
  toml::table table;
  try {
    table = toml::parse(text, path);
  } catch (const toml::parse_error& error) {
    return Refusal(path, error.source(), {}, error.description());
  }
  for (const auto& [key, node] : table) {
    const std::string_view name = key.str();
    bool* flag = name == "uppercase"  ? &settings.caseOptions.OptUppercase
                 : name == "first"    ? &settings.caseOptions.OptFirst
                 : name == "reserved" ? &settings.caseOptions.OptReserved
                 : name == "declared" ? &settings.declared
                 : name == "classic"  ? &settings.classic
                                      : nullptr;
    std::string refusal;
    if (flag != nullptr) {
      const auto* value = node.as_boolean();
      if (value == nullptr) return Refusal(path, node.source(), name, kNotBoolean);
      *flag = *flag || value->get();
    } else if (name == "extensions") {
      refusal = ReadStrings(path, name, node, settings.extensions);
      for (std::string& extension : settings.extensions) {
        if (!extension.starts_with('.')) extension = "." + extension;
      }
    } else if (name == "exclude") {
      refusal = ReadStrings(path, name, node, settings.exclude);
    } else if (name == "words") {
      // Checked with the word lists, each at its own line of the project file.
      std::vector<std::string> words;
      refusal = ReadStrings(path, name, node, words);
      if (refusal.empty()) {
        for (const toml::node& element : *node.as_array()) {
          settings.words.emplace_back(*element.value<std::string>(), element.source().begin.line);
        }
      }
    } else if (name == "word-files" || name == "declared-in") {
      std::vector<std::string> files;
      refusal = ReadStrings(path, name, node, files);
      const std::filesystem::path dir = std::filesystem::path(path).parent_path();
      std::vector<std::string>& into =
          name == "word-files" ? settings.projectWordFiles : settings.declaredIn;
      for (const std::string& file : files)
        into.push_back((dir / file).lexically_normal().string());
    } else if (name == "dialect") {
      const auto* value = node.as_string();
      if (value == nullptr) return Refusal(path, node.source(), name, kNotString);
      const std::optional<Dialect> dialect = FindDialect(value->get());
      if (!dialect) {
        return Refusal(path, node.source(), name, "'" + value->get() + "' " + UnknownDialect());
      }
      settings.dialect = *dialect;
    } else {
      refusal = Refusal(path, key.source(), name, kUnknownKey);
    }
    if (!refusal.empty()) return refusal;
  }
  settings.projectFile = path;
  settings.projectDir = std::filesystem::absolute(path).lexically_normal().parent_path().string();
  return {};
}
