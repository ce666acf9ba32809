// This file implements the character-at-a-time scanner.
#include "convert/reference_scanner.h"

#include <optional>

#include "convert/word_tables.h"

namespace {

class CharacterScanner {
 public:
  CharacterScanner(std::string_view source, const CaseOptions& options,
                   const ProjectLookup* projectWords, const ScopeResolver* scopes,
                   std::vector<std::uint32_t>* recognised)
      : source_(source),
        options_(options),
        projectWords_(projectWords),
        scopes_(scopes),
        recognised_(recognised) {}

  std::string Run() {
    while (!AtEndOfInput())
      ScanStep();
    return std::move(output_);
  }

 private:
  bool AtEndOfInput() const {
    return nextByte_ == source_.size() || source_[nextByte_] == kEndOfText;
  }

  char ReadSourceChar() { return AtEndOfInput() ? ' ' : source_[nextByte_++]; }

  void EmitChar(char c) { output_ += c; }

  void EmitWord() {
    for (char c : currentWord_)
      EmitChar(c);
  }

  // Where the echo shows the word about to be emitted highlighted.
  void MarkRecognised() {
    if (recognised_ == nullptr) return;
    recognised_->push_back(static_cast<std::uint32_t>(output_.size()));
    recognised_->push_back(static_cast<std::uint32_t>(output_.size() + currentWord_.size()));
  }

  // Strings and brace comments, and (* *) comments, in which a quote or a brace is text. Called
  // for every separator and the first character of every word, so that a "(" or a "*" is known to
  // stand right before the character that follows it.
  void TrackQuoting(char c) {
    const bool opensStar =
        c == '*' && afterOpenParen_ && !inString_ && !inBraceComment_ && !inStarComment_;
    const bool closesStar = c == ')' && afterInnerStar_;
    if (!inStarComment_) {
      if (c == '\'' && !inBraceComment_) inString_ = !inString_;
      if (c == '{' && !inString_) inBraceComment_ = true;
      if (c == '}' && !inString_) inBraceComment_ = false;
    }
    // The star that opens a comment cannot also close it: "(*)" stays open.
    afterInnerStar_ = c == '*' && inStarComment_;
    afterOpenParen_ = c == '(';
    if (opensStar) inStarComment_ = true;
    if (closesStar) inStarComment_ = false;
  }

  void ScanStep() {
    char c;
    do {  // separators
      c = ReadSourceChar();
      if (!IsWordChar(c)) EmitChar(c);
      TrackQuoting(c);
    } while (!IsWordChar(c) && !AtEndOfInput());
    if (!IsWordChar(c)) return;

    currentWord_ = c;
    wordStart_ = nextByte_ - 1;
    std::optional<char> terminator;
    while (!AtEndOfInput()) {
      c = ReadSourceChar();
      if (!IsWordChar(c)) {
        terminator = c;
        break;
      }
      currentWord_ += c;
    }
    bool recognised = false;
    if (!inString_ && !inBraceComment_) {
      recognised = ApplyCaseRules(currentWord_, Classify(), options_);
    }
    if (terminator) TrackQuoting(*terminator);
    if (recognised) MarkRecognised();
    EmitWord();
    if (terminator) EmitChar(*terminator);
  }

  // A project word (or the scopes' word) first, then the tables.
  WordKnowledge Classify() const {
    if (scopes_ != nullptr) {
      const bool afterDot = wordStart_ >= 1 && source_[wordStart_ - 1] == '.' &&
                            (wordStart_ < 2 || source_[wordStart_ - 2] != '.');
      const WordKnowledge scoped = scopes_->Find(currentWord_, wordStart_, afterDot);
      if (!scoped.spelling.empty()) return scoped;
    } else if (projectWords_ != nullptr) {
      const WordKnowledge project = projectWords_->Find(currentWord_.data(), currentWord_.size());
      if (!project.spelling.empty()) return project;
    }
    return ClassifyBySearch(currentWord_);
  }

  // Immutable for one conversion.
  const std::string_view source_;
  const CaseOptions& options_;
  const ProjectLookup* const projectWords_;
  const ScopeResolver* const scopes_;
  std::vector<std::uint32_t>* const recognised_;

  // Scanning state.
  std::size_t nextByte_ = 0;
  std::string output_;
  std::string currentWord_;
  std::size_t wordStart_ = 0;  // the place of currentWord_ in the source
  bool inString_ = false;
  bool inBraceComment_ = false;
  bool inStarComment_ = false;
  bool afterOpenParen_ = false;  // the character before is "("
  bool afterInnerStar_ = false;  // the character before is a "*" inside a (* *) comment
};

}  // namespace

std::string ConvertByCharacters(std::string_view input, const CaseOptions& options,
                                const ProjectLookup* projectWords,
                                std::vector<std::uint32_t>* recognised) {
  return CharacterScanner(input, options, projectWords, nullptr, recognised).Run();
}

std::string ConvertByCharacters(std::string_view input, const CaseOptions& options,
                                const ScopeResolver& scopes) {
  return CharacterScanner(input, options, nullptr, &scopes, nullptr).Run();
}
