// This file implements the gathering pass over the word lists and the files' declarations.
#include "fmt/project_words_pass.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "convert/declarations.h"
#include "fmt/checked_output.h"
#include "fmt/input_conversion.h"
#include "fmt/parallel_run.h"
#include "fmt/source_file.h"
#include "fmt/whole_inputs.h"
#include "os/quoted_name.h"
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
  bool outOfMemory = false;  // the file could not be read for want of memory
};

FileDeclarations DeclarationsOf(std::string_view text) {
  FileDeclarations declared;
  ReadDeclarations(text, [&declared](std::string_view name, std::size_t line) {
    declared.letters += name;
    declared.names.push_back({declared.letters.size(), line});
  });
  return declared;
}

// What a worker of the pass keeps from one file to the next.
struct DeclarationWork {
  FileBuffer buffer;  // for the file in hand
  DirectoryCache directories;
};

// Standard input, which the conversion reads after this pass, was made rewindable before it.
FileDeclarations ReadFileDeclarations(const WalkItem& item, std::string_view standardInput,
                                      DeclarationWork& work) {
  if (!item.IsFile()) return {};
  if (item.path == kStandardInputName) return DeclarationsOf(standardInput);
  try {
    // A file that cannot be opened or read is passed over: the conversion reports it.
    const SourceFile source(item, SourceKinds::RegularOnly, work.directories);
    const auto size = static_cast<std::size_t>(std::max<off_t>(source.status().st_size, 0));
    if (!source.failure().empty() || !ReadAll(source.fd(), work.buffer, size)) return {};
    return DeclarationsOf(work.buffer.View());
  } catch (const std::bad_alloc&) {
    FileDeclarations failed;
    failed.outOfMemory = true;
    return failed;
  }
}

}  // namespace

std::string GatherProjectWords(const FmtSettings& settings, std::span<const WalkItem> items,
                               ProjectWords& words) {
  std::string list;
  for (const std::string& listPath : settings.wordFiles) {
    const std::string listName = QuoteName(listPath);
    if (std::string failure = ReadWholeInput(listPath, list, kLargestSettingsFile);
        !failure.empty()) {
      return listName + ": " + failure;
    }
    if (auto refusal = words.AddWordList(listName, list)) return *refusal;
  }
  if (!settings.words.empty()) {
    if (auto refusal = words.AddWords(QuoteName(settings.projectFile), settings.words)) {
      return *refusal;
    }
  }
  words.AddDialect(settings.dialect);
  if (!settings.declared) return {};
  // Standard input is read once here, whole, and again by the conversion.
  std::string standardInput;
  const bool readsStandardInput = std::ranges::any_of(
      items, [](const WalkItem& item) { return item.path == kStandardInputName; });
  if (readsStandardInput) {
    try {
      if (std::optional<std::string> bytes = MakeStandardInputRewindable()) {
        standardInput = std::move(*bytes);
      }
    } catch (const std::bad_alloc&) {
      return InputSubject(kStandardInputName) + ": " + std::string(kOutOfMemoryReading);
    }
  }
  std::string failure;
  RunInOrder<DeclarationWork>(
      items.size(), settings.jobs,
      [&](std::size_t index, DeclarationWork& work) {
        return ReadFileDeclarations(items[index], standardInput, work);
      },
      [&items, &words, &settings, &failure](std::size_t index, FileDeclarations& declared) {
        if (declared.outOfMemory && failure.empty()) {
          failure = InputSubject(items[index].path) + ": " + std::string(kOutOfMemoryReading);
        }
        const std::string file = QuoteName(ShownPath(items[index].path, settings));
        const std::string_view letters = declared.letters;
        std::size_t begin = 0;
        for (const auto& [end, line] : declared.names) {
          words.AddDeclaration(letters.substr(begin, end - begin), file, line);
          begin = end;
        }
      });
  return failure;
}
