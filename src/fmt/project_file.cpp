// This file implements the lookup of orvelt.toml and the reading of its keys with toml++.
#include "fmt/project_file.h"

#include <sys/stat.h>

#include <toml++/toml.h>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "os/whole_file.h"

namespace {

constexpr std::string_view kUnknownKey = "unknown key";
constexpr std::string_view kNotBoolean = "not a boolean (true or false)";
constexpr std::string_view kNotStrings = "not an array of strings";
constexpr std::string_view kEmptyString = "an empty string";
constexpr std::string_view kUnknownDialect = "not a known dialect (\"tp7\")";

// Where a refusal points: "PATH:LINE: key 'NAME': WHAT".
std::string Refusal(const std::string& path, const toml::source_region& where, std::string_view key,
                    std::string_view what) {
  std::string line = path + ":" + std::to_string(where.begin.line) + ": ";
  if (!key.empty()) line += "key '" + std::string(key) + "': ";
  for (const char c : what)
    line += c == '\n' ? ' ' : c;
  return line;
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
  if (!ReadWholeFile(path, text)) return path + ": " + std::strerror(errno);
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
    } else if (name == "word-files") {
      std::vector<std::string> files;
      refusal = ReadStrings(path, name, node, files);
      const std::filesystem::path dir = std::filesystem::path(path).parent_path();
      for (const std::string& file : files)
        settings.wordFiles.push_back((dir / file).lexically_normal().string());
    } else if (name == "dialect") {
      const auto* value = node.as_string();
      if (value == nullptr || value->get() != kDialectTp7) {
        return Refusal(path, node.source(), name, kUnknownDialect);
      }
      settings.dialect = value->get();
    } else {
      refusal = Refusal(path, key.source(), name, kUnknownKey);
    }
    if (!refusal.empty()) return refusal;
  }
  settings.projectFile = path;
  settings.projectDir = std::filesystem::absolute(path).lexically_normal().parent_path().string();
  return {};
}
