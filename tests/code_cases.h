// The cases of the code-only conversion, shared by the tests of its two scanners: short texts in
// which the words in backquotes take the spelling written there and every other byte stays, each
// for the dialects it holds in and converted in three letter cases.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "convert/dialects.h"

/// The three forms every case is converted in.
enum class LetterCase { Lower, Upper, Alternating };
inline constexpr std::array<LetterCase, 3> kLetterCases = {LetterCase::Lower, LetterCase::Upper,
                                                           LetterCase::Alternating};

inline const std::vector<Dialect> kAllDialects = {Dialect::Tp55, Dialect::Tp7, Dialect::Fpc,
                                                  Dialect::Delphi};

struct CodeCase {
  std::vector<Dialect> dialects;
  std::string_view text;  ///< With the converted words in backquotes, as they are spelled then.
};

struct CodeCaseText {
  std::string input;     ///< The text in the letter case, without backquotes.
  std::string expected;  ///< The same, each word in backquotes spelled as written.
};

/// The input and the expected conversion of `text` in `letters`.
CodeCaseText Expand(std::string_view text, LetterCase letters);

extern const std::vector<CodeCase> kCommentAndStringCases;
extern const std::vector<CodeCase> kAsmAndNumberCases;
extern const std::vector<CodeCase> kSkipRegionCases;
extern const std::vector<CodeCase> kDialectCases;
