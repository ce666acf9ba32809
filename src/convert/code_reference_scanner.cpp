// This file implements the code-only conversion one character at a time.
#include "convert/code_reference_scanner.h"

#include "convert/code_comments.h"
#include "convert/word_tables.h"
#include "os/ascii_case.h"

namespace {

constexpr WordKnowledge kAsm = {"asm", true};
constexpr WordKnowledge kEnd = {"end", true};

bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

class CodeScanner {
 public:
  CodeScanner(std::string_view source, const CaseOptions& options, Dialect dialect,
              const ProjectLookup* projectWords, const ScopeResolver* scopes)
      : text_(source.substr(0, source.find(kEndOfText))),
        options_(options),
        dialect_(dialect),
        projectWords_(projectWords),
        scopes_(scopes),
        output_(text_),
        mode_(InitialMode(dialect)) {}

  std::string Run() {
    while (at_ < text_.size())
      ScanStep();
    return std::move(output_);
  }

 private:
  char At(std::size_t at) const { return at < text_.size() ? text_[at] : '\0'; }

  // Decides what starts at the current character and passes over it; always makes progress.
  void ScanStep() {
    const char c = text_[at_];
    if (c == '{') return BraceComment();
    if (c == '(' && At(at_ + 1) == '*') return ParenComment();
    if (c == '/' && At(at_ + 1) == '/') return LineComment();
    if (c == '\'') return QuotedString();
    if (c == '"' && inAsm_) return QuotedString();
    if (IsWordChar(c)) return Word();
    if (inProperty_) PropertyPunctuation(c);
    ++at_;
  }

  void BraceComment() {
    const std::size_t start = at_;
    int depth = 0;
    for (; at_ < text_.size(); ++at_) {
      if (text_[at_] == '{' && (depth == 0 || mode_.nestedComments)) ++depth;
      if (text_[at_] == '}' && --depth == 0) break;
    }
    const std::size_t textEnd = at_;
    if (at_ < text_.size()) ++at_;
    CommentSeen(text_.substr(start + 1, textEnd - start - 1), true);
  }

  void ParenComment() {
    const std::size_t start = at_;
    at_ += 2;  // the opener's star closes nothing: "(*)" is still open
    int depth = 1;
    std::size_t textEnd = text_.size();
    while (at_ < text_.size()) {
      if (text_[at_] == '*' && At(at_ + 1) == ')') {
        at_ += 2;
        if (--depth == 0) {
          textEnd = at_ - 2;
          break;
        }
      } else if (mode_.nestedComments && text_[at_] == '(' && At(at_ + 1) == '*') {
        at_ += 2;
        ++depth;
      } else {
        ++at_;
      }
    }
    CommentSeen(text_.substr(start + 2, textEnd - (start + 2)), true);
  }

  void LineComment() {
    const std::size_t start = at_;
    while (at_ < text_.size() && !IsLineEnd(text_[at_]))
      ++at_;
    CommentSeen(text_.substr(start + 2, at_ - start - 2), false);
  }

  void CommentSeen(std::string_view text, bool braceOrParen) {
    const CommentMeaning meaning = MeaningOfComment(text, braceOrParen, dialect_);
    if (meaning.skipping) skipping_ = *meaning.skipping;
    if (meaning.mode) mode_ = *meaning.mode;
  }

  // A string in the quotes at the current character, to the closing quote or the end of the line;
  // or a multi-line string.
  void QuotedString() {
    const char quote = text_[at_];
    if (quote == '\'' && HasMultiLineStrings(dialect_) && MultiLineString()) return;
    ++at_;
    while (at_ < text_.size() && text_[at_] != quote && !IsLineEnd(text_[at_]))
      ++at_;
    if (At(at_) == quote) ++at_;
  }

  // Delphi: an odd number of quotes, three or more, with only blanks after them on their line,
  // opens a string that as many quotes close at the start of a later line, blanks before them.
  // Returns false, having passed over nothing, when the quotes open no such string.
  bool MultiLineString() {
    std::size_t quotes = 0;
    while (At(at_ + quotes) == '\'')
      ++quotes;
    std::size_t after = at_ + quotes;
    while (At(after) == ' ' || At(after) == '\t')
      ++after;
    if (quotes < 3 || quotes % 2 == 0 || !IsLineEnd(At(after))) return false;
    at_ = after;
    while (at_ < text_.size()) {
      while (at_ < text_.size() && !IsLineEnd(text_[at_]))
        ++at_;
      while (at_ < text_.size() && IsLineEnd(text_[at_]))
        ++at_;
      while (At(at_) == ' ' || At(at_) == '\t')
        ++at_;
      std::size_t closing = 0;
      while (closing < quotes && At(at_ + closing) == '\'')
        ++closing;
      if (closing == quotes) {
        at_ += quotes;
        return true;
      }
    }
    return true;
  }

  void PropertyPunctuation(char c) {
    if (c == '[' || c == '(') ++propertyBrackets_;
    if ((c == ']' || c == ')') && propertyBrackets_ > 0) --propertyBrackets_;
    if (c == ';' && propertyBrackets_ == 0) inProperty_ = false;
  }

  void Word() {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsWordChar(text_[at_]))
      ++at_;
    const char before = start > 0 ? text_[start - 1] : '\0';
    // A number, or an escaped identifier: its letters are its own.
    if (IsDigit(text_[start]) || before == '$' || before == '&') return;
    const std::string_view word = text_.substr(start, at_ - start);
    if (inAsm_) {
      if (before != '@' && EqualIgnoringCase(word, "end")) {
        inAsm_ = false;
        Spell(start, kEnd);
      }
      return;
    }
    if (EqualIgnoringCase(word, "asm")) {
      inAsm_ = true;
      return Spell(start, kAsm);
    }
    if (EqualIgnoringCase(word, "property")) {
      inProperty_ = true;
      propertyBrackets_ = 0;
    } else if (inProperty_ &&
               (EqualIgnoringCase(word, "read") || EqualIgnoringCase(word, "write"))) {
      return;
    }
    Spell(start, Classify(word, start));
  }

  // The case rules on the word at `start`, outside a skip region.
  void Spell(std::size_t start, WordKnowledge knowledge) {
    if (skipping_) return;
    ApplyCaseRules({output_.data() + start, at_ - start}, knowledge, options_);
  }

  // What the scopes give the word at `start` (a member's after "." but not ".."), then a project
  // word, then the dialect's tables in the current mode.
  WordKnowledge Classify(std::string_view word, std::size_t start) const {
    if (scopes_ != nullptr) {
      const bool afterDot =
          start > 0 && text_[start - 1] == '.' && (start < 2 || text_[start - 2] != '.');
      const WordKnowledge scoped = scopes_->Find(word, start, afterDot);
      if (!scoped.spelling.empty()) return Moded(scoped);
    }
    if (projectWords_ != nullptr) {
      const WordKnowledge project = projectWords_->Find(word.data(), word.size());
      if (!project.spelling.empty()) return Moded(project);
    }
    return ClassifyInDialect(dialect_, mode_, word);
  }

  // A reserved word of Free Pascal's Object Pascal modes is unknown in its other modes.
  WordKnowledge Moded(WordKnowledge known) const {
    return known.objectPascalOnly && !mode_.objectPascalWords ? WordKnowledge{} : known;
  }

  // Immutable for one conversion.
  const std::string_view text_;
  const CaseOptions& options_;
  const Dialect dialect_;
  const ProjectLookup* const projectWords_;
  const ScopeResolver* const scopes_;

  // Scanning state.
  std::size_t at_ = 0;
  std::string output_;  // the text, its words respelled in place
  LanguageMode mode_;
  bool skipping_ = false;  // in a skip region
  bool inAsm_ = false;     // in the body of an asm block
  bool inProperty_ = false;
  int propertyBrackets_ = 0;  // brackets and parentheses open in a property declaration
};

}  // namespace

std::string ConvertCodeByCharacters(std::string_view input, const CaseOptions& options,
                                    Dialect dialect, const ProjectLookup* projectWords) {
  return CodeScanner(input, options, dialect, projectWords, nullptr).Run();
}

std::string ConvertCodeByCharacters(std::string_view input, const CaseOptions& options,
                                    Dialect dialect, const ScopeResolver& scopes,
                                    const ProjectLookup* projectWords) {
  return CodeScanner(input, options, dialect, projectWords, &scopes).Run();
}
