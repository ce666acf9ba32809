// This file implements the character-at-a-time scanner.
#include "convert/reference_scanner.h"

#include <optional>

#include "console/console.h"
#include "convert/word_tables.h"

namespace {

class CharacterScanner {
 public:
  CharacterScanner(std::string_view source, const CaseOptions& options, bool echo,
                   const ProjectLookup* projectWords)
      : source_(source), options_(options), echo_(echo), projectWords_(projectWords) {}

  std::string Run() {
    while (!AtEndOfInput())
      ScanStep();
    if (echo_) ConsoleFlush();
    return std::move(output_);
  }

 private:
  bool AtEndOfInput() const {
    return nextByte_ == source_.size() || source_[nextByte_] == kEndOfText;
  }

  char ReadSourceChar() { return AtEndOfInput() ? ' ' : source_[nextByte_++]; }

  void EmitChar(char c) {
    output_ += c;
    if (c == '\r' || !echo_) return;
    if (c == '\n') ConsoleWrite("\r");
    ConsoleWrite({&c, 1});
  }

  void EmitWord() {
    for (char c : currentWord_)
      EmitChar(c);
  }

  void TrackQuoting(char c) {
    if (c == '\'' && !inBraceComment_) inString_ = !inString_;
    if (c == '{' && !inString_) inBraceComment_ = true;
    if (c == '}' && !inString_) inBraceComment_ = false;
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
    if (recognised && echo_) SetColour(ColourKnownWord);
    EmitWord();
    if (recognised && echo_) SetColour(ColourNormal);
    if (terminator) EmitChar(*terminator);
  }

  // A project word first, then the tables.
  WordKnowledge Classify() const {
    if (projectWords_ != nullptr) {
      const WordKnowledge project = projectWords_->Find(currentWord_.data(), currentWord_.size());
      if (!project.spelling.empty()) return project;
    }
    return ClassifyBySearch(currentWord_);
  }

  // Immutable for one conversion.
  const std::string_view source_;
  const CaseOptions& options_;
  const bool echo_;
  const ProjectLookup* const projectWords_;

  // Scanning state.
  std::size_t nextByte_ = 0;
  std::string output_;
  std::string currentWord_;
  bool inString_ = false;
  bool inBraceComment_ = false;
};

}  // namespace

std::string ConvertByCharacters(std::string_view input, const CaseOptions& options, bool echo,
                                const ProjectLookup* projectWords) {
  return CharacterScanner(input, options, echo, projectWords).Run();
}
