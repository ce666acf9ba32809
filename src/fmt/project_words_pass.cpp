// This file implements the gathering pass over the word lists and the files' declarations.
#include "fmt/project_words_pass.h"

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "convert/declarations.h"
#include "fmt/input_conversion.h"
#include "fmt/parallel_run.h"
#include "os/rewindable_input.h"
#include "os/whole_file.h"

namespace {

// A worker's buffer for the file in hand: it grows to the largest file and is used again.
struct ReadBuffer {
  std::string bytes;
};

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
FileDeclarations ReadFileDeclarations(const WalkItem& item, std::string_view standardInput,
                                      std::string& buffer) {
  if (!item.error.empty()) return {};
  if (item.path == kStandardInputName) return DeclarationsOf(standardInput);
  // A source named as a fifo is left for the conversion to read.
  if (!ReadWholeFile(item.path, buffer, /*regularOnly=*/true)) return {};
  return DeclarationsOf(buffer);
}

}  // namespace

std::string GatherProjectWords(const FmtSettings& settings, std::span<const WalkItem> items,
                               ProjectWords& words) {
  std::string list;
  for (const std::string& listPath : settings.wordFiles) {
    if (!ReadWholeFile(listPath, list, /*regularOnly=*/false)) {
      return listPath + ": " + std::strerror(errno);
    }
    if (auto refusal = words.AddWordList(listPath, list)) return *refusal;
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
  RunInOrder<ReadBuffer>(
      items.size(), settings.jobs,
      [&](std::size_t index, ReadBuffer& buffer) {
        return ReadFileDeclarations(items[index], standardInput, buffer.bytes);
      },
      [&items, &words](std::size_t index, FileDeclarations& declared) {
        for (const auto& [name, line] : declared)
          words.AddDeclaration(name, items[index].path, line);
      });
  return {};
}
