// The pass before the conversions that reads, with --declared, the scopes of every file of the
// run (and of the files each includes, read in place of their directives), finds the units each
// uses, and keeps what each file sees for its conversion.
//
// A unit is found among the run's files by its heading (letter case aside), else as NAME.pas or
// NAME.pp beside the file that uses it (or at the path of its `in 'path'`), else in the library
// directories (--declared-in), in their order. An include file is found beside the file whose
// directive names it, else in the library directories, as a compiler's include path; without an
// extension also as NAME.inc, NAME.pas and NAME.pp. Names are matched in any letter case where
// the file system has no exact match. A unit found outside the run is read for its interface part
// alone, once, and is never converted, written or listed. Files are read on the run's threads a
// block at a time; only their scopes stay, so memory grows with the declarations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/file_scopes.h"
#include "convert/project_lookup.h"
#include "convert/project_words.h"
#include "convert/scope_resolver.h"
#include "fmt/settings.h"
#include "fmt/walk.h"

/// Completes the library settings: each library directory (--declared-in, `declared-in`) must be
/// one, and naming one asks for the declarations. Returns the refusal of one that is not a
/// directory, empty when there is none.
std::string CompleteLibrarySettings(FmtSettings& settings);

/// Takes out of `items` the files that stand in one of the library directories (--declared-in):
/// library sources are read for their declarations, never converted, written or listed.
void LeaveOutLibrarySources(const FmtSettings& settings, std::vector<WalkItem>& items);

class RunScopes {
 public:
  /// The scopes of no file: the word lists and dialect words of `words` alone.
  explicit RunScopes(const ProjectWords& words);
  ~RunScopes();
  RunScopes(const RunScopes&) = delete;
  RunScopes& operator=(const RunScopes&) = delete;

  /// Reads the scopes of `items` (the run's files in their order) as `settings` says. Standard
  /// input, when it is among them, is `standardInput` when given (an editor's buffer), else it
  /// is read whole and put back for the conversion to read again; it stands where
  /// --stdin-filename says, for the units and include files beside it.
  void Read(const FmtSettings& settings, std::span<const WalkItem> items,
            std::optional<std::string_view> standardInput = std::nullopt);

  /// What the file at `index` of the items sees, as a resolver for its conversion (the word
  /// lists and the dialect alone for a file that could not be read, or without Read).
  std::unique_ptr<ScopeResolver> ResolverFor(std::size_t index) const;

  /// What the pass collected.
  struct Counts {
    std::size_t files = 0;         ///< The run's files read.
    std::size_t outsideUnits = 0;  ///< Units read beside a file or in a library directory.
    std::size_t names = 0, members = 0, unitNames = 0;  ///< Declarations, by kind.
    std::size_t types = 0;  ///< Record, object, class and interface types.
    std::size_t routines = 0, withBodies = 0, blocks = 0;  ///< Regions, by kind.
    std::size_t includes = 0;             ///< Include files read in place of their directives.
    std::size_t uses = 0, usesFound = 0;  ///< Units named in uses clauses, and those found.
  };
  Counts Collected() const;

  /// The scopes of the file at `index` of the items; null when it was not read.
  const FileScopes* ScopesOfFile(std::size_t index) const {
    return index < files_.size() ? files_[index].get() : nullptr;
  }

 private:
  // A unit a file uses: one of the run's files or one found outside the run.
  struct UnitRef {
    bool outside = false;
    std::size_t index = 0;
  };
  struct FileLinks {
    std::vector<std::pair<UnitRef, SourceOffset>> units;  // in the order of the uses clauses
    std::size_t includer = kNone;                         // the run file that includes it
    SourceOffset includedAt = 0;
    bool inInterface = false;  // where the includer's interface part includes it
  };
  static constexpr std::size_t kNone = ~std::size_t{0};

  const FileScopes* ScopesOf(UnitRef unit) const;
  // A number no other RunScopes of the process has: filters made for one are not another's.
  static std::uintptr_t NextGeneration();

  const std::uintptr_t generation_;
  std::unique_ptr<ProjectLookup> lists_, dialect_;
  std::vector<std::unique_ptr<FileScopes>> files_;    // by item; null when not read
  std::vector<std::unique_ptr<FileScopes>> outside_;  // units found beside files or in libraries
  std::vector<FileLinks> links_;                      // by item
};
