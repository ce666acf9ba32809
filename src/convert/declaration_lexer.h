// The declaration reader's lexer, for declarations.cpp alone: the keywords it steers by, its
// tokens, and the lexer that makes them from the bytes of a source, skipping both comment forms
// and (on request) whole statement parts. It is inline because it runs for every token.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/dialect_words.h"
#include "convert/word_tables.h"

namespace declaration_lexer {

enum class Keyword {
  None,
  Asm,
  Begin,
  Case,
  Const,
  Constructor,
  Destructor,
  End,
  Exports,
  Function,
  Implementation,
  Interface,
  Label,
  Library,
  Object,
  Of,
  Packed,
  Procedure,
  Program,
  Record,
  Type,
  Unit,
  Uses,
  Var,
  OtherReserved,
};

// The words the parser steers by.
inline constexpr std::array<std::pair<std::string_view, Keyword>, 23> kSteering = {{
    {"asm", Keyword::Asm},
    {"begin", Keyword::Begin},
    {"case", Keyword::Case},
    {"const", Keyword::Const},
    {"constructor", Keyword::Constructor},
    {"destructor", Keyword::Destructor},
    {"end", Keyword::End},
    {"exports", Keyword::Exports},
    {"function", Keyword::Function},
    {"implementation", Keyword::Implementation},
    {"interface", Keyword::Interface},
    {"label", Keyword::Label},
    {"library", Keyword::Library},
    {"object", Keyword::Object},
    {"of", Keyword::Of},
    {"packed", Keyword::Packed},
    {"procedure", Keyword::Procedure},
    {"program", Keyword::Program},
    {"record", Keyword::Record},
    {"type", Keyword::Type},
    {"unit", Keyword::Unit},
    {"uses", Keyword::Uses},
    {"var", Keyword::Var},
}};

using KeywordEntry = std::pair<std::string_view, Keyword>;

// Every word that is never a name: the reserved words and those the later versions reserve,
// with what each means to the parser, ascending by capitals.
inline constexpr auto kReaderKeywords = [] {
  std::array<KeywordEntry, kReservedCount + kTp7ReservedWords.size()> words{};
  std::size_t count = 0;
  for (const std::string_view word : ReservedTable)
    words[count++] = {word, Keyword::OtherReserved};
  for (const std::string_view word : kTp7ReservedWords)
    words[count++] = {word, Keyword::OtherReserved};
  for (KeywordEntry& word : words) {
    for (const KeywordEntry& steering : kSteering) {
      if (word.first == steering.first) word.second = steering.second;
    }
  }
  std::ranges::sort(words, UpperLess, &KeywordEntry::first);
  return words;
}();
inline constexpr std::size_t kLongestKeyword =
    std::ranges::max(kReaderKeywords, {}, [](const KeywordEntry& e) {
      return e.first.size();
    }).first.size();
static_assert(std::ranges::all_of(kSteering,
                                  [](const KeywordEntry& steering) {
                                    return std::ranges::binary_search(kReaderKeywords,
                                                                      steering.first, UpperLess,
                                                                      &KeywordEntry::first);
                                  }),
              "every steering word is a keyword");

// For each capital "A" to "Z", where its keywords begin in kReaderKeywords (and, one further,
// where those of the next letter begin): a word is compared with the few of its first letter.
inline constexpr auto kFirstLetterStarts = [] {
  std::array<std::uint8_t, 27> starts{};
  for (int letter = 0; letter <= 26; ++letter) {
    const auto before = [letter](const KeywordEntry& entry) {
      return UpperAscii(entry.first[0]) - 'A' < letter;
    };
    starts[letter] = static_cast<std::uint8_t>(std::ranges::find_if_not(kReaderKeywords, before) -
                                               kReaderKeywords.begin());
  }
  return starts;
}();

// Keywords are in lower case and a word holds only word characters, so setting bit 5 of the
// word's bytes compares letters in any case and no other byte meets a letter.
inline Keyword KeywordOf(std::string_view word) {
  if (word.size() < 2 || word.size() > kLongestKeyword) return Keyword::None;
  const int letter = UpperAscii(word[0]) - 'A';
  if (letter < 0 || letter >= 26) return Keyword::None;
  for (std::size_t i = kFirstLetterStarts[letter]; i < kFirstLetterStarts[letter + 1]; ++i) {
    const std::string_view keyword = kReaderKeywords[i].first;
    if (keyword.size() == word.size() &&
        std::ranges::equal(keyword, word, [](char k, char w) { return k == char(w | 0x20); })) {
      return kReaderKeywords[i].second;
    }
  }
  return Keyword::None;
}

enum class TokenKind { End, Word, Number, String, Symbol };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;  // a view of the source, so also its place there
  Keyword keyword = Keyword::None;

  bool Is(char symbol) const {
    return kind == TokenKind::Symbol && text.size() == 1 && text[0] == symbol;
  }
  bool IsIdentifier() const { return kind == TokenKind::Word && keyword == Keyword::None; }
};

// What a byte starts, for the lexer's one switch.
enum ByteClass : std::uint8_t { kBlank, kLetter, kDigit, kSymbol };

inline constexpr auto kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    classes[c] = c <= ' ' || c >= 127                        ? kBlank
                 : c >= '0' && c <= '9'                      ? kDigit
                 : IsWordChar(static_cast<unsigned char>(c)) ? kLetter
                                                             : kSymbol;
  }
  return classes;
}();

// Tokens in order; lines are not counted here but when a name is declared (LineCounter), so
// that the loop over the bytes does no more than it must.
class Lexer {
 public:
  explicit Lexer(std::string_view source) : source_(source.substr(0, source.find(kEndOfText))) {}

  std::string_view Source() const { return source_; }

  // Moves past a statement part, `depth` blocks deep, up to and with the "end" that closes the
  // outermost: only the words begin, case, asm and end count, and strings and comments hide them.
  // Statements are most of a source, so this skips them without making tokens, sixteen bytes at a
  // time where it can: only a quote, a brace, a parenthesis and a word that begins with a, b, c
  // or e (not after a word character or a "$") can matter there.
  void SkipBlocks(int depth) {
#if defined(__SSE2__)
    if (SkipBlocksWide(depth)) return;
#endif
    SkipBlocksNarrow(depth);
  }

  Token Next() {
    const std::size_t size = source_.size();
    const char* const bytes = source_.data();
    for (;;) {
      if (at_ >= size) return {TokenKind::End, source_.substr(size)};
      const std::size_t start = at_;
      const auto c = static_cast<unsigned char>(bytes[at_]);
      switch (kByteClasses[c]) {
        case kBlank:
          ++at_;
          continue;
        case kLetter:
        case kDigit: {
          do {
            ++at_;
          } while (at_ < size && IsWordChar(bytes[at_]));
          const std::string_view word = source_.substr(start, at_ - start);
          if (kByteClasses[c] == kDigit) return {TokenKind::Number, word};
          return {TokenKind::Word, word, KeywordOf(word)};
        }
        case kSymbol:
          break;
      }
      const char after = at_ + 1 < size ? bytes[at_ + 1] : '\0';
      if (c == '{') {
        SkipPast(at_ + 1, "}");
      } else if (c == '(' && after == '*') {
        SkipPast(at_ + 2, "*)");
      } else if (c == '\'') {
        SkipPast(at_ + 1, "'");
        return {TokenKind::String, source_.substr(start, at_ - start)};
      } else if (c == '$' && IsWordChar(after)) {
        do {
          ++at_;
        } while (at_ < size && IsWordChar(bytes[at_]));
        return {TokenKind::Number, source_.substr(start, at_ - start)};
      } else {
        const bool pair = (c == ':' && after == '=') || (c == '.' && after == '.');
        at_ += pair ? 2 : 1;
        return {TokenKind::Symbol, source_.substr(start, at_ - start)};
      }
    }
  }

 private:
  // How a word of the statement part changes the depth of blocks.
  static int DepthChange(std::string_view word) {
    const auto is = [word](std::string_view keyword) {
      return word.size() == keyword.size() &&
             std::ranges::equal(keyword, word, [](char k, char w) { return k == char(w | 0x20); });
    };
    switch (word.size()) {
      case 3:
        return is("end") ? -1 : is("asm") ? 1 : 0;
      case 4:
        return is("case") ? 1 : 0;
      case 5:
        return is("begin") ? 1 : 0;
      default:
        return 0;
    }
  }

  // A byte at a time from `at_`, which starts a token (or continues a word that can't be one of
  // the four), to the end; see SkipBlocks.
  void SkipBlocksNarrow(int depth) {
    const std::size_t size = source_.size();
    const char* const bytes = source_.data();
    while (at_ < size) {
      const auto c = static_cast<unsigned char>(bytes[at_]);
      const char after = at_ + 1 < size ? bytes[at_ + 1] : '\0';
      if (kByteClasses[c] == kLetter) {
        const std::size_t start = at_;
        do {
          ++at_;
        } while (at_ < size && IsWordChar(bytes[at_]));
        depth += DepthChange(source_.substr(start, at_ - start));
        if (depth == 0) return;
      } else if (kByteClasses[c] == kDigit || (c == '$' && IsWordChar(after))) {
        do {
          ++at_;
        } while (at_ < size && IsWordChar(bytes[at_]));
      } else if (c == '{') {
        SkipPast(at_ + 1, "}");
      } else if (c == '(' && after == '*') {
        SkipPast(at_ + 2, "*)");
      } else if (c == '\'') {
        SkipPast(at_ + 1, "'");
      } else {
        ++at_;
      }
    }
  }

#if defined(__SSE2__)
  // Sixteen bytes at a time while they last; true when the outermost "end" was passed, false
  // with `depth` as it stands and `at_` where SkipBlocksNarrow can go on.
  bool SkipBlocksWide(int& depth) {
    const std::size_t size = source_.size();
    const char* const bytes = source_.data();
    const auto in = [](__m128i v, char low, char high) {  // signed: bytes from 128 never match
      return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(low - 1))),
                           _mm_cmplt_epi8(v, _mm_set1_epi8(char(high + 1))));
    };
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    unsigned carry = 0;  // the byte before at_ is a word character or a "$"
    while (at_ + 16 <= size) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at_));
      const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
      const __m128i word =
          _mm_or_si128(_mm_or_si128(in(v, '0', '9'), in(lower, 'a', 'z')), is(v, '_'));
      const __m128i special = _mm_or_si128(_mm_or_si128(is(v, '{'), is(v, '(')), is(v, '\''));
      const __m128i first = _mm_or_si128(in(lower, 'a', 'c'), is(lower, 'e'));
      const auto words = static_cast<unsigned>(_mm_movemask_epi8(word));
      const unsigned wordOrDollar = words | static_cast<unsigned>(_mm_movemask_epi8(is(v, '$')));
      const unsigned starts = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(word, first))) &
                              ~((wordOrDollar << 1) | carry);
      const unsigned events = starts | static_cast<unsigned>(_mm_movemask_epi8(special));
      if (events == 0) {
        carry = (wordOrDollar >> 15) & 1;
        at_ += 16;
        continue;
      }
      const std::size_t at = at_ + static_cast<std::size_t>(std::countr_zero(events));
      const char c = bytes[at];
      if (c == '{') {
        SkipPast(at + 1, "}");
      } else if (c == '(') {
        if (at + 1 < size && bytes[at + 1] == '*') {
          SkipPast(at + 2, "*)");
        } else {
          at_ = at + 1;
        }
      } else if (c == '\'') {
        SkipPast(at + 1, "'");
      } else {
        // The word's end, from the stride's word characters while they last.
        at_ = at + static_cast<std::size_t>(std::countr_one(words >> (at - at_)));
        while (at_ < size && IsWordChar(bytes[at_]))
          ++at_;
        depth += DepthChange(source_.substr(at, at_ - at));
        if (depth == 0) return true;
      }
      carry = 0;  // a closer, a "(" or the end of a word stands before at_
    }
    // Where the last sixteen bytes ended inside a word, the rest of it can't be one of the four.
    if (carry != 0) {
      while (at_ < size && IsWordChar(bytes[at_]))
        ++at_;
    }
    return false;
  }
#endif

  // Moves past the first `closer` at or after `from` (to the end when there is none).
  void SkipPast(std::size_t from, std::string_view closer) {
    const std::size_t found = std::min(source_.find(closer, from), source_.size());
    at_ = std::min(found + closer.size(), source_.size());
  }

  std::string_view source_;
  std::size_t at_ = 0;
};

// The line of a place in the source, counted on from the last place asked about: names are
// declared in the order they stand, so every byte is counted once.
class LineCounter {
 public:
  explicit LineCounter(std::string_view source) : counted_(source.data()) {}

  std::size_t LineOf(const char* at) {
    if (at > counted_) {
      line_ += static_cast<std::size_t>(std::count(counted_, at, '\n'));
      counted_ = at;
    }
    return line_;
  }

 private:
  const char* counted_;
  std::size_t line_ = 1;
};

}  // namespace declaration_lexer
