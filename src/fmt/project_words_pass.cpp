// This file implements the gathering pass over the word lists and the files' declarations.
#include "fmt/project_words_pass.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "convert/declarations.h"
#include "fmt/input_conversion.h"
#include "fmt/parallel_run.h"
#include "os/mapped_file.h"
#include "os/rewindable_input.h"

namespace {

struct NoWork {};

// The names one file declares, in order, with their lines.
using FileDeclarations = std::vector<std::pair<std::string, std::size_t>>;

FileDeclarations DeclarationsOf(std::string_view text) {
  FileDeclarations declared;
  ReadDeclarations(text, [&declared](std::string_view name, std::size_t line) {
    declared.emplace_back(name, line);
  });
  return declared;
}

// Standard input, which the conversion reads after this pass, was made rewindable before it.
FileDeclarations ReadFileDeclarations(const WalkItem& item, std::string_view standardInput) {
  if (!item.error.empty()) return {};
  if (item.path == kStandardInputName) return DeclarationsOf(standardInput);
  const MappedFile file(item.path);
  return DeclarationsOf(file.Bytes());
}

}  // namespace

std::string GatherProjectWords(const FmtSettings& settings, std::span<const WalkItem> items,
                               ProjectWords& words) {
  for (const std::string& listPath : settings.wordFiles) {
    const MappedFile list(listPath);
    if (list.Error() != 0) return listPath + ": " + std::strerror(list.Error());
    if (auto refusal = words.AddWordList(listPath, list.Bytes())) return *refusal;
  }
  if (!settings.words.empty()) {
    if (auto refusal = words.AddWords(settings.projectFile, settings.words)) return *refusal;
  }
  if (settings.dialect == kDialectTp7) words.AddTp7Dialect();
  if (!settings.declared) return {};
  // Standard input is read once here, whole, and again by the conversion.
  std::string standardInput;
  const bool readsStandardInput = std::ranges::any_of(
      items, [](const WalkItem& item) { return item.path == kStandardInputName; });
  if (readsStandardInput) {
    if (std::optional<std::string> bytes = MakeStandardInputRewindable()) {
      standardInput = std::move(*bytes);
    }
  }
  RunInOrder<NoWork>(
      items.size(), settings.jobs,
      [&](std::size_t index, NoWork&) { return ReadFileDeclarations(items[index], standardInput); },
      [&items, &words](std::size_t index, FileDeclarations& declared) {
        for (const auto& [name, line] : declared)
          words.AddDeclaration(name, items[index].path, line);
      });
  return {};
}
