// The words a conversion changes, one record each: where the word stands (its byte offset, its
// line, its column in bytes and in characters), its letters as written, its new spelling and
// where that spelling comes from. The reports of --check and the language server's diagnostics
// and edits are all made from these records. A conversion changes only the letters of words in
// place, so the records come from comparing the original with its conversion as they stream by:
// a changed word is a run of word characters with a letter that differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/case_rules.h"
#include "convert/project_words.h"
#include "convert/scope_resolver.h"

/// Why a word changes: the kinds of change that reports tell apart.
enum class ChangeKind : std::uint8_t {
  ReservedWord,  ///< A reserved word takes lower case (capitals with -U).
  StandardName,  ///< A standard name takes the built-in table's spelling.
  DialectName,   ///< A name of the dialect takes its spelling.
  ListedWord,    ///< A word list spells it.
  DeclaredName,  ///< A declaration of the project spells it.
  FirstLetter,   ///< -F capitalises its first letter.
};

/// A short stable name of each kind ("reserved-word", ...), for reports that name rules.
std::string_view KindName(ChangeKind kind);

/// What a kind of change means, in a sentence, for reports that describe their rules.
std::string_view KindDescription(ChangeKind kind);

struct ChangedWord {
  std::size_t offset = 0;      ///< Of its first byte in the input, from 0.
  std::size_t line = 1;        ///< From 1; lines end at a line feed.
  std::size_t column = 1;      ///< From 1, in bytes.
  std::size_t charColumn = 1;  ///< From 1, in characters: UTF-8 sequences, any other byte one.
  std::string word;            ///< As written.
  std::string spelling;        ///< As the conversion spells it; as long as `word`.
  ChangeKind kind = ChangeKind::StandardName;
  std::string origin;     ///< "reserved word", "built-in table", "-F", or a place ("FILE:LINE").
  bool afterDot = false;  ///< Whether it follows a "." (not ".."): where a member is named.
};

/// Tells where the new spelling of a changed word comes from, as the conversion decided it: the
/// run's project words first (or, with --declared, the file's scopes, asked with the word's
/// place), then the built-in table, with the case options over both.
class SpellingSources {
 public:
  /// `projectWords` and `scopes` may be null: a run without project words, or without scopes.
  SpellingSources(const CaseOptions& options, const ProjectWords* projectWords,
                  const ScopeResolver* scopes = nullptr)
      : options_(options), projectWords_(projectWords), scopes_(scopes) {}

  /// Fills in the kind and the origin of `word`.
  void Describe(ChangedWord& word) const;

 private:
  CaseOptions options_;
  const ProjectWords* projectWords_;
  const ScopeResolver* scopes_;
};

/// Counts the characters of UTF-8 text fed a byte at a time: a well-formed sequence is one
/// character (two UTF-16 code units from U+10000 on), any byte that is no part of one is one.
class CharacterCounter {
 public:
  void Add(unsigned char byte);
  /// Characters so far.
  std::size_t characters() const { return characters_; }
  /// UTF-16 code units so far.
  std::size_t utf16Units() const { return utf16Units_; }

 private:
  std::size_t characters_ = 0;
  std::size_t utf16Units_ = 0;
  unsigned expected_ = 0;  // continuation bytes still expected by the sequence in progress
};

/// Finds the changed words of one input as its pieces come, in order.
class ChangedWordFinder {
 public:
  explicit ChangedWordFinder(const SpellingSources& sources) : sources_(sources) {}

  /// Takes the next bytes of the original and their conversion, of the same length.
  void Add(std::string_view original, std::string_view converted);

  /// Ends the input and hands over the changed words, in the order they stand.
  std::vector<ChangedWord> Finish();

 private:
  void EndWord();

  const SpellingSources& sources_;
  std::vector<ChangedWord> found_;
  std::size_t offset_ = 0;     // of the next byte
  std::size_t line_ = 1;       // of the next byte
  std::size_t lineStart_ = 0;  // offset of the line's first byte
  CharacterCounter lineCharacters_;
  bool inWord_ = false;
  char previous_ = 0, beforePrevious_ = 0;  // the last two bytes
  ChangedWord word_;                        // the word in progress
};
