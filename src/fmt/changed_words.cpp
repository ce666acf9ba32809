// This file implements the comparison that finds changed words and the naming of their origins.
#include "fmt/changed_words.h"

#include <optional>

#include "convert/word_tables.h"
#include "os/ascii_case.h"

namespace {

// Origin texts for changed words that neither the scopes nor the project words account for.
constexpr std::string_view kReservedOrigin = "reserved word";
constexpr std::string_view kTableOrigin = "built-in table";
// The origin of every -F change is the option itself, whatever source would have spelled the word.
constexpr std::string_view kFirstLetterOrigin = "-F";

// What the file's scopes say of `word`, in the project words' terms.
std::optional<SpellingOrigin> ScopedOrigin(const ScopeResolver& scopes, const ChangedWord& word) {
  // The scopes are asked with the word's offset and whether it follows a single dot, since the
  // same letters may resolve differently in another routine or as a member.
  const Resolution resolution = scopes.Resolve(word.word, word.offset, word.afterDot);
  // An empty spelling means the scopes know nothing of the word; Describe then falls back to the
  // built-in search.
  if (resolution.knowledge.spelling.empty()) return std::nullopt;
  using Kind = SpellingOrigin::Kind;
  // Any origin kind other than a word list or a dialect is reported as a declaration.
  const Kind kind = resolution.origin.kind == WordOrigin::Kind::List      ? Kind::WordList
                    : resolution.origin.kind == WordOrigin::Kind::Dialect ? Kind::Dialect
                                                                          : Kind::Declaration;
  return SpellingOrigin{kind, OriginText(resolution.origin), resolution.knowledge.reserved};
}

}  // namespace

std::string_view KindName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::ReservedWord:
      return "reserved-word";
    case ChangeKind::StandardName:
      return "standard-name";
    case ChangeKind::DialectName:
      return "dialect-name";
    case ChangeKind::ListedWord:
      return "listed-word";
    case ChangeKind::DeclaredName:
      return "declared-name";
    case ChangeKind::FirstLetter:
      return "first-letter";
  }
  // Reached only for a value outside the enumerators; gives an empty name.
  return {};
}

std::string_view KindDescription(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::ReservedWord:
      return "A reserved word is written in lower case (in capitals with -U).";
    case ChangeKind::StandardName:
      return "A name of the standard units is spelled as the built-in table spells it.";
    case ChangeKind::DialectName:
      return "A standard name of the dialect is spelled as the dialect spells it.";
    case ChangeKind::ListedWord:
      return "A word is spelled as the project's word list spells it.";
    case ChangeKind::DeclaredName:
      return "A name is spelled as its declaration in the project spells it.";
    case ChangeKind::FirstLetter:
      return "The first letter of a word is a capital (-F).";
  }
  // Likewise an empty description for a value outside the enumerators.
  return {};
}

void SpellingSources::Describe(ChangedWord& word) const {
  std::optional<SpellingOrigin> project;
  // With scopes present the project words are never consulted, even when the scopes know nothing
  // of the word.
  if (scopes_ != nullptr) {
    project = ScopedOrigin(*scopes_, word);
  } else if (projectWords_ != nullptr) {
    project = projectWords_->OriginOf(word.word);
  }
  // The code-only conversion spells "asm" as a reserved word in every dialect: it opens a body.
  const bool reserved =
      project ? project->reserved
              : ClassifyBySearch(word.word).reserved || EqualIgnoringCase(word.word, "asm");
  // The case rules' order: -U decides a reserved word, else -F decides what it touches.
  const bool upper = reserved && options_.OptUppercase;
  // Traces: with -F alone "BEGIN" is reserved and -R is absent, so it stays reserved-word, while
  // "mine" becomes first-letter; with -U and -F a reserved word is upper and skips this branch;
  // with -R and -F "begin" also becomes first-letter.
  if (!upper && options_.OptFirst && (options_.OptReserved || !reserved)) {
    word.kind = ChangeKind::FirstLetter;
    word.origin = kFirstLetterOrigin;
  } else if (project) {
    using Kind = SpellingOrigin::Kind;
    // Reservedness wins over the project's kind: a dialect's INHERITED is a reserved-word change,
    // yet keeps the dialect as its origin.
    word.kind = reserved                             ? ChangeKind::ReservedWord
                : project->kind == Kind::WordList    ? ChangeKind::ListedWord
                : project->kind == Kind::Declaration ? ChangeKind::DeclaredName
                                                     : ChangeKind::DialectName;
    word.origin = project->place;
  } else {
    word.kind = reserved ? ChangeKind::ReservedWord : ChangeKind::StandardName;
    word.origin = reserved ? kReservedOrigin : kTableOrigin;
  }
}

// A byte is a continuation only while a sequence still expects one; otherwise it counts as a
// character of its own, so a stray 0x80 or a Latin-1 byte counts one each.
void CharacterCounter::Add(unsigned char byte) {
  if (expected_ > 0 && (byte & 0xC0) == 0x80) {
    --expected_;
    return;
  }
  ++characters_;
  ++utf16Units_;
  // A new lead byte replaces any sequence left unfinished: "\xe2\x82a" counts E2 as one character
  // and "a" as another, two in all. Bytes C0, C1 and F5 to FF expect nothing.
  expected_ = byte >= 0xC2 && byte <= 0xDF   ? 1
              : byte >= 0xE0 && byte <= 0xEF ? 2
              : byte >= 0xF0 && byte <= 0xF4 ? 3
                                             : 0;
  // A four-byte lead such as F0 in F0 9F 98 80 gives one character and two UTF-16 units.
  if (expected_ == 3) ++utf16Units_;  // beyond the first plane: a surrogate pair
}

// `converted` is indexed with the positions of `original`, so both pieces must be the same length;
// all state carries over between calls, so a word or a UTF-8 sequence split across pieces is still
// seen whole.
void ChangedWordFinder::Add(std::string_view original, std::string_view converted) {
  for (std::size_t i = 0; i < original.size(); ++i, ++offset_) {
    const char before = original[i];
    if (IsWordChar(static_cast<unsigned char>(before))) {
      if (!inWord_) {
        inWord_ = true;
        // ".." is excluded so that a word after a range such as 1..Max is not taken as a member;
        // the two previous bytes may come from the earlier piece.
        word_.afterDot = previous_ == '.' && beforePrevious_ != '.';
        word_.offset = offset_;
        word_.line = line_;
        word_.column = offset_ - lineStart_ + 1;
        // Characters counted so far on this line, before the word's first byte.
        word_.charColumn = lineCharacters_.characters() + 1;
      }
      word_.word += before;
      word_.spelling += converted[i];
    } else if (inWord_) {
      EndWord();
    }
    beforePrevious_ = previous_;
    previous_ = before;
    // The line feed itself is not counted as a character, while a carriage return before it is.
    if (before == '\n') {
      ++line_;
      lineStart_ = offset_ + 1;
      lineCharacters_ = {};
    } else {
      lineCharacters_.Add(static_cast<unsigned char>(before));
    }
  }
}

// Closes a word that runs to the end of the input; `found_` is moved out, so a finder serves one
// input.
std::vector<ChangedWord> ChangedWordFinder::Finish() {
  if (inWord_) EndWord();
  return std::move(found_);
}

void ChangedWordFinder::EndWord() {
  inWord_ = false;
  // Only words with a differing letter are described and kept; unchanged words cost no lookup.
  if (word_.word != word_.spelling) {
    sources_.Describe(word_);
    found_.push_back(std::move(word_));
  }
  // Resets the record so the next word starts empty, whatever the move left behind.
  word_ = {};
}
