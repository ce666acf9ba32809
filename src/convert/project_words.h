// The project words of a run: the spellings that word lists, the declarations of the run's files
// and the dialect give, gathered before anything is converted, with the place each comes from.
//
// Precedence, highest first: word lists, declarations, the dialect, the built-in table (which
// Free Pascal and Delphi do without). A
// declaration's first spelling wins (files in the run's order, each top to bottom); a word list
// refuses a line that is not an identifier, a reserved word, or a word it (or an earlier list)
// spells another way. Memory grows with the distinct names, never with the text read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "convert/dialects.h"

/// One word for the engine: its spelling, and whether it is reserved (lower case, -U capitals).
struct ProjectWord {
  std::string spelling;
  bool reserved = false;
  /// A reserved word of Free Pascal's Object Pascal modes, unknown in its other modes.
  bool objectPascalOnly = false;
  std::string origin = {};  ///< Where its spelling comes from: "LIST:LINE", "dialect tp7".
};

/// Where the spelling a run gives a project word comes from.
struct SpellingOrigin {
  enum class Kind { WordList, Declaration, Dialect };
  Kind kind = Kind::WordList;
  std::string place;      ///< "FILE:LINE" of the list or the declaration, or "dialect tp7".
  bool reserved = false;  ///< A reserved word of the dialect.
};

/// Where a word list comes from: the command line's lists win over the project file's.
enum class ListSource { CommandLine, ProjectFile };

class ProjectWords {
 public:
  /// The words of a run in `dialect` (AddDialect adds its words).
  explicit ProjectWords(Dialect dialect = kDefaultDialect) : dialect_(dialect) {}

  /// Adds the words of the list `text` (one per line, "#" starts a comment, blank lines pass),
  /// named `listName` in places. Returns the refusal "NAME:LINE: reason" of its first bad line,
  /// and then adds none of its words. A project file's list passes over a word that a command
  /// line's list spells (in any way); lists of the same source must agree.
  std::optional<std::string> AddWordList(std::string_view listName, std::string_view text,
                                         ListSource source = ListSource::CommandLine);

  /// Adds `words` with their lines as a word list named `listName`, checked the same way.
  std::optional<std::string> AddWords(std::string_view listName,
                                      const std::vector<std::pair<std::string, std::size_t>>& words,
                                      ListSource source = ListSource::CommandLine);

  /// Adds the words `dialect` knows beyond the built-in table, or in its place (none for tp55).
  void AddDialect(Dialect dialect);

  /// Adds a name that file `file` declares at `line`; the first declaration's spelling wins. A
  /// reserved word of the dialect (added before) is passed over: it is never a name.
  void AddDeclaration(std::string_view spelling, std::string_view file, std::size_t line);

  /// Every word the engine should know before the dialect's tables, in no order; with
  /// `withDialect` also the dialect's words, for an engine that knows only the built-in table.
  std::vector<ProjectWord> Words(bool withDialect = true) const;

  /// Where the spelling of `word` (any letter case) comes from; none when it is no project word.
  std::optional<SpellingOrigin> OriginOf(std::string_view word) const;

  /// The words of the lists alone, each with the place of its spelling, in no order.
  std::vector<ProjectWord> ListedWords() const;

  /// The dialect's words alone, in no order.
  std::vector<ProjectWord> DialectWords() const;

  /// The lines of --list-words for the words the run adds or changes, ascending by capitals:
  /// "Spelling<TAB>origin", then "<TAB>also OTHER at PLACE" for each other declared spelling.
  std::vector<std::string> Listing() const;

 private:
  // A place: a file (an index into files_) and a line; line 0 stands for the dialect.
  struct Place {
    std::size_t file = 0;
    std::size_t line = 0;
  };
  struct Entry {
    std::string listed;  // the word lists' spelling, or empty
    Place listedAt;
    ListSource listedBy = ListSource::CommandLine;
    std::string declared;  // the first declaration's spelling, or empty
    Place declaredAt;
    std::vector<std::pair<std::string, Place>> otherSpellings;  // of declarations, first place each
    std::string_view dialect;                                   // the dialect's spelling, or empty
    bool reserved = false;                                      // a reserved word of the dialect
    bool objectPascalOnly = false;
  };

  static std::string_view Chosen(const Entry& entry);
  std::string Origin(const Entry& entry) const;

  Entry& EntryOf(std::string_view word);
  std::size_t FileIndex(std::string_view file);
  std::string PlaceText(Place place) const;

  std::unordered_map<std::string, Entry> entries_;  // by the word in capitals
  Dialect dialect_ = kDefaultDialect;
  std::vector<std::string> files_;
  std::unordered_map<std::string, std::size_t> fileIndexes_;
};
