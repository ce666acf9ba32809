// The case rules: what the tables know of a word, the spelling that the options then give it,
// and the three options that decide it, with the letters that name them.
#pragma once

#include <array>
#include <span>
#include <string_view>

/// The options of the case rules; all three start false.
struct CaseOptions {
  bool OptUppercase = false;  ///< -U: reserved words in upper case.
  bool OptReserved = false;   ///< -R: -F also capitalises reserved words.
  bool OptFirst = false;      ///< -F: capitalise the first letter of words.
};

/// An option letter (in capitals) and the flag it sets.
struct CaseOptionLetter {
  char letter;
  bool CaseOptions::*flag;
};

/// The letters of the case options, the one table every command line reads them by.
inline constexpr std::array<CaseOptionLetter, 3> kCaseOptionLetters = {{
    {'F', &CaseOptions::OptFirst},
    {'R', &CaseOptions::OptReserved},
    {'U', &CaseOptions::OptUppercase},
}};

/// Sets the case option named by the capital `letter`; returns false for any other letter.
constexpr bool SetCaseOption(char letter, CaseOptions& options) {
  for (const CaseOptionLetter& entry : kCaseOptionLetters) {
    if (entry.letter == letter) return options.*entry.flag = true;
  }
  return false;
}

/// What the tables know of a word.
struct WordKnowledge {
  std::string_view spelling;  ///< The formal spelling from IdentTable; empty when unknown.
  bool reserved = false;      ///< Whether the word is in ReservedTable (spelled as `spelling`).
  /// A reserved word of Free Pascal's Object Pascal modes: in its other modes the word is unknown.
  bool objectPascalOnly = false;
};

/// Asks both tables by binary search, reserved words first.
WordKnowledge ClassifyBySearch(std::string_view word);

/// Rewrites `word` in place by the case rules for what the tables know of it; returns whether the
/// word is recognised (shown highlighted), which it is also when its spelling did not change.
bool ApplyCaseRules(std::span<char> word, WordKnowledge knowledge, const CaseOptions& options);
