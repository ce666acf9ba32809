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

// The names one file declares, in order, with their lines: their letters stand one after another
// in one string, so that a file's names cost two allocations, not one each.
struct FileDeclarations {
  struct Name {
    std::size_t end;  // where its letters end in `letters`; it begins where the one before ends
    std::size_t line;
  };
  std::string letters;
  std::vector<Name> names;
};

FileDeclarations DeclarationsOf(std::string_view text) {
  FileDeclarations declared;
  ReadDeclarations(text, [&declared](std::string_view name, std::size_t line) {
    declared.letters += name;
    declared.names.push_back({declared.letters.size(), line});
  });
  return declared;
}

// Standard input, which the conversion reads after this pass, was made rewindable before it.
// `buffer` is the worker's, for the file in hand.
FileDeclarations ReadFileDeclarations(const WalkItem& item, std::string_view standardInput,
                                      FileBuffer& buffer) {
  if (!item.error.empty()) return {};
  if (item.path == kStandardInputName) return DeclarationsOf(standardInput);
  // A source named as a fifo is left for the conversion to read.
  if (!ReadWholeFile(item.path, buffer, /*regularOnly=*/true)) return {};
  return DeclarationsOf(buffer.View());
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
  RunInOrder<FileBuffer>(
      items.size(), settings.jobs,
      [&](std::size_t index, FileBuffer& buffer) {
        return ReadFileDeclarations(items[index], standardInput, buffer);
      },
      [&items, &words, &settings](std::size_t index, FileDeclarations& declared) {
        const std::string_view letters = declared.letters;
        std::size_t begin = 0;
        for (const auto& [end, line] : declared.names) {
          words.AddDeclaration(letters.substr(begin, end - begin),
                               ShownPath(items[index].path, settings), line);
          begin = end;
        }
      });
  return {};
}
