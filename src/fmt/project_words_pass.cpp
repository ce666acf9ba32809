// This file implements the gathering pass over the word lists and the files' declarations.
#include "fmt/project_words_pass.h"

#include <cstring>
#include <utility>
#include <vector>

#include "convert/declarations.h"
#include "fmt/input_conversion.h"
#include "fmt/parallel_run.h"
#include "os/mapped_file.h"

namespace {

struct NoWork {};

// The names one file declares, in order, with their lines.
using FileDeclarations = std::vector<std::pair<std::string, std::size_t>>;

FileDeclarations ReadFileDeclarations(const WalkItem& item) {
  FileDeclarations declared;
  if (!item.error.empty() || item.path == kStandardInputName) return declared;
  const MappedFile file(item.path);
  ReadDeclarations(file.Bytes(), [&declared](std::string_view name, std::size_t line) {
    declared.emplace_back(name, line);
  });
  return declared;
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
  RunInOrder<NoWork>(
      items.size(), settings.jobs,
      [&items](std::size_t index, NoWork&) { return ReadFileDeclarations(items[index]); },
      [&items, &words](std::size_t index, FileDeclarations& declared) {
        for (const auto& [name, line] : declared)
          words.AddDeclaration(name, items[index].path, line);
      });
  return {};
}
