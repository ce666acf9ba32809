// The declaration reader's lexer, for declarations.cpp alone: the keywords it steers by in each
// dialect, its tokens, and the lexer that makes them from a source read a block at a time.
//
// It skips the three comment forms (`{ }` and `(* *)` nest within themselves where Free
// Pascal's mode says so; `//` to the end of the line), strings (to their quote or the end of
// the line; Delphi's multi-line strings), and reads two kinds of directive: `{$I name}` and
// `{$INCLUDE name}` (also in `(*$ *)`), whose file it reads in place of the directive, and
// Free Pascal's `{$mode NAME}`, which switches the reserved words. On request it skips a
// statement part up to the next word the parser asks for, sixteen bytes at a time where it can.
// A source's bytes stay in memory only a window at a time: memory does not grow with its size.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "convert/declarations.h"
#include "convert/dialect_words.h"
#include "convert/dialects.h"
#include "convert/file_scopes.h"
#include "convert/word_tables.h"

namespace declaration_lexer {

#if defined(__x86_64__)
// The statement skipper's AVX2 operations on 32 bytes.
// Bytes from `low` to `high` (signed: bytes from 128 never match).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i InRange32(__m256i v, char low,
                                                                     char high) {
  return _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(char(low - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(char(high + 1)), v));
}
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Equal32(__m256i v, char c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t Mask32(__m256i v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}
// The bytes whose low halves `low` pick in `nibbles` a bit that `high` (from their high halves)
// has: a set of letters looked up 32 bytes at once (see SkipWider).
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t OneOf32(__m256i nibbles,
                                                                         __m256i low,
                                                                         __m256i high) {
  const __m256i picked = _mm256_and_si256(_mm256_shuffle_epi8(nibbles, low), high);
  return ~Mask32(_mm256_cmpeq_epi8(picked, _mm256_setzero_si256()));
}
#endif

enum class Keyword : std::uint8_t {
  None,
  Asm,
  Begin,
  Case,
  Class,
  Const,
  Constructor,
  Destructor,
  Dispinterface,
  Do,
  End,
  Exports,
  Finalization,
  Function,
  Implementation,
  In,
  Initialization,
  Inline,
  Interface,
  Label,
  Library,
  Object,
  Of,
  On,
  Operator,
  Packed,
  Procedure,
  Program,
  Property,
  Record,
  Resourcestring,
  Threadvar,
  To,
  Try,
  Type,
  Unit,
  Uses,
  Var,
  With,
  OtherReserved,
};

using KeywordEntry = std::pair<std::string_view, Keyword>;

// The reserved words the parser steers by, where a dialect reserves them.
inline constexpr std::array<KeywordEntry, 38> kSteering = {{
    {"asm", Keyword::Asm},
    {"begin", Keyword::Begin},
    {"case", Keyword::Case},
    {"class", Keyword::Class},
    {"const", Keyword::Const},
    {"constructor", Keyword::Constructor},
    {"destructor", Keyword::Destructor},
    {"dispinterface", Keyword::Dispinterface},
    {"do", Keyword::Do},
    {"end", Keyword::End},
    {"exports", Keyword::Exports},
    {"finalization", Keyword::Finalization},
    {"function", Keyword::Function},
    {"implementation", Keyword::Implementation},
    {"in", Keyword::In},
    {"initialization", Keyword::Initialization},
    {"inline", Keyword::Inline},
    {"interface", Keyword::Interface},
    {"label", Keyword::Label},
    {"library", Keyword::Library},
    {"object", Keyword::Object},
    {"of", Keyword::Of},
    {"on", Keyword::On},
    {"operator", Keyword::Operator},
    {"packed", Keyword::Packed},
    {"procedure", Keyword::Procedure},
    {"program", Keyword::Program},
    {"property", Keyword::Property},
    {"record", Keyword::Record},
    {"resourcestring", Keyword::Resourcestring},
    {"threadvar", Keyword::Threadvar},
    {"to", Keyword::To},
    {"try", Keyword::Try},
    {"type", Keyword::Type},
    {"unit", Keyword::Unit},
    {"uses", Keyword::Uses},
    {"var", Keyword::Var},
    {"with", Keyword::With},
}};

/// The reserved words in force: each dialect's, and Free Pascal's as its mode sets them.
enum class WordSet : std::uint8_t {
  Turbo,             ///< tp55 and tp7: the built-in table's and the four of version 7.
  FreePascal,        ///< fpc in modes tp, fpc...: its Turbo Pascal set.
  ObjectFreePascal,  ///< fpc in modes objfpc and delphi: with the Object Pascal words.
  Delphi,
};

inline WordSet WordSetOf(Dialect dialect, LanguageMode mode) {
  switch (dialect) {
    case Dialect::Tp55:
    case Dialect::Tp7:
      return WordSet::Turbo;
    case Dialect::Fpc:
      return mode.objectPascalWords ? WordSet::ObjectFreePascal : WordSet::FreePascal;
    case Dialect::Delphi:
      return WordSet::Delphi;
  }
  return WordSet::Turbo;
}

// A set of reserved words, ascending by capitals, each with what it means to the parser, and
// for each capital "A" to "Z" where its words begin (one further: where the next letter's do).
template <std::size_t N>
struct KeywordTable {
  std::array<KeywordEntry, N> words{};
  std::array<std::uint8_t, 27> starts{};
  std::array<std::uint32_t, 26> lengths{};  // for each first letter, a bit for each length
  std::size_t longest = 0;
};

template <std::size_t N, typename... Lists>
constexpr KeywordTable<N> MakeKeywordTable(const Lists&... lists) {
  KeywordTable<N> table;
  std::size_t count = 0;
  const auto add = [&](const auto& list) {
    for (const std::string_view word : list) {
      Keyword keyword = Keyword::OtherReserved;
      for (const KeywordEntry& steering : kSteering) {
        if (steering.first == word) keyword = steering.second;
      }
      table.words[count++] = {word, keyword};
    }
  };
  (add(lists), ...);
  std::ranges::sort(table.words, UpperLess, &KeywordEntry::first);
  for (int letter = 0; letter <= 26; ++letter) {
    const auto before = [letter](const KeywordEntry& entry) {
      return UpperAscii(entry.first[0]) - 'A' < letter;
    };
    table.starts[letter] = static_cast<std::uint8_t>(std::ranges::find_if_not(table.words, before) -
                                                     table.words.begin());
  }
  for (const KeywordEntry& entry : table.words) {
    table.longest = std::max(table.longest, entry.first.size());
    table.lengths[UpperAscii(entry.first[0]) - 'A'] |= std::uint32_t{1} << entry.first.size();
  }
  return table;
}

inline constexpr auto kTurboKeywords =
    MakeKeywordTable<kReservedCount + kTp7ReservedWords.size()>(ReservedTable, kTp7ReservedWords);
inline constexpr auto kFreePascalKeywords =
    MakeKeywordTable<kFpcReservedWords.size()>(kFpcReservedWords);
inline constexpr auto kObjectFreePascalKeywords =
    MakeKeywordTable<kFpcReservedWords.size() + kObjectPascalReservedWords.size()>(
        kFpcReservedWords, kObjectPascalReservedWords);
inline constexpr auto kDelphiKeywords =
    MakeKeywordTable<kDelphiReservedWords.size()>(kDelphiReservedWords);

// Keywords are in lower case and a word holds only word characters, so setting bit 5 of the
// word's bytes compares letters in any case and no other byte meets a letter.
template <std::size_t N>
Keyword KeywordIn(const KeywordTable<N>& table, std::string_view word) {
  if (word.size() < 2 || word.size() > table.longest) return Keyword::None;
  const int letter = UpperAscii(word[0]) - 'A';
  if (letter < 0 || letter >= 26 || (table.lengths[letter] >> word.size() & 1) == 0) {
    return Keyword::None;
  }
  for (std::size_t i = table.starts[letter]; i < table.starts[letter + 1]; ++i) {
    const std::string_view keyword = table.words[i].first;
    if (keyword.size() == word.size() &&
        std::ranges::equal(keyword, word, [](char k, char w) { return k == char(w | 0x20); })) {
      return table.words[i].second;
    }
  }
  return Keyword::None;
}

inline Keyword KeywordOf(std::string_view word, WordSet set) {
  switch (set) {
    case WordSet::Turbo:
      return KeywordIn(kTurboKeywords, word);
    case WordSet::FreePascal:
      return KeywordIn(kFreePascalKeywords, word);
    case WordSet::ObjectFreePascal:
      return KeywordIn(kObjectFreePascalKeywords, word);
    case WordSet::Delphi:
      return KeywordIn(kDelphiKeywords, word);
  }
  return Keyword::None;
}

/// A set of keywords, for the words a statement part is skipped up to.
using KeywordSet = std::uint64_t;
constexpr KeywordSet Bit(Keyword keyword) {
  return KeywordSet{1} << static_cast<unsigned>(keyword);
}
static_assert(static_cast<unsigned>(Keyword::OtherReserved) < 64);

enum class TokenKind : std::uint8_t { End, Word, Number, String, Symbol };

struct Token {
  TokenKind kind = TokenKind::End;
  Keyword keyword = Keyword::None;
  /// A word's letters (a copy that lives while the next few tokens are read; empty for a word
  /// longer than kLongestDeclaredName), or a symbol's.
  std::string_view text;
  SourceOffset offset = 0;   ///< Its place in the file; in an included file, the directive's.
  SourceOffset end = 0;      ///< One past it, the same way.
  std::uint32_t source = 0;  ///< The source it stands in (0: the file itself).
  std::uint32_t line = 1;
  SourceOffset sourceOffset = 0;  ///< Its place in that source.

  bool Is(char symbol) const {
    return kind == TokenKind::Symbol && text.size() == 1 && text[0] == symbol;
  }
  bool IsIdentifier() const { return kind == TokenKind::Word && keyword == Keyword::None; }
  /// Whether it is the word `word` (given in lower case) and steers nothing, as directives are
  /// (Turbo Pascal reserves some of them: forward, external, virtual).
  bool IsWord(std::string_view word) const {
    return kind == TokenKind::Word &&
           (keyword == Keyword::None || keyword == Keyword::OtherReserved) &&
           text.size() == word.size() &&
           std::ranges::equal(word, text, [](char k, char w) { return k == char(w | 0x20); });
  }
};

/// An included file opened for the lexer: its bytes and its index among the file's sources.
struct OpenedSource {
  SourceReader read;
  std::uint32_t index = 0;
};

/// Opens the file that an include directive in source `includer` names, placed at `at` in the
/// file; none when it is not found.
using IncludeOpener = std::function<std::optional<OpenedSource>(
    std::string_view name, std::uint32_t includer, SourceOffset at)>;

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

// Whether a byte is a word character, by table: the lexer's loops test every byte of a word.
inline constexpr auto kWordBytes = [] {
  std::array<bool, 256> word{};
  for (int c = 0; c < 256; ++c)
    word[c] = IsWordChar(static_cast<unsigned char>(c));
  return word;
}();

inline bool IsWordByte(char c) {
  return kWordBytes[static_cast<unsigned char>(c)];
}

#if defined(__SSE2__)
// The bytes of `v` that are word characters. Signed compares: bytes from 128 on are below every
// bound, so never word characters.
inline __m128i WordBytes16(__m128i v) {
  const auto in = [](__m128i x, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(char(low - 1))),
                         _mm_cmplt_epi8(x, _mm_set1_epi8(char(high + 1))));
  };
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
  return _mm_or_si128(_mm_or_si128(in(v, '0', '9'), in(lower, 'a', 'z')),
                      _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
}
#endif

// The end of the word characters from `at` on, before `size`: sixteen bytes at a time where
// they are there (most words end within the first sixteen).
inline std::size_t WordEnd(const char* bytes, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  for (; at + 16 <= size; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const auto words = static_cast<unsigned>(_mm_movemask_epi8(WordBytes16(v)));
    if (words != 0xFFFF) return at + static_cast<std::size_t>(std::countr_one(words));
  }
#endif
  while (at < size && IsWordByte(bytes[at]))
    ++at;
  return at;
}

// The line feeds from `from` up to `to`, sixteen bytes at a time where it can: each match is a 1
// in its byte, and the bytes are summed eight at a time (psadbw), without a popcount.
inline std::size_t CountLineFeeds(const char* from, const char* to) {
  std::size_t count = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n'), one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
  __m128i sums = zero;
  for (; to - from >= 16; from += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(v, feed), one), zero));
  }
  count = static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
          static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
  for (; from < to; ++from)
    count += *from == '\n';
  return count;
}

// The first byte from `from` up to `to` that is `quote` or ends a line; `to` when there is none.
inline const char* FindStringEnd(const char* from, const char* to, char quote) {
#if defined(__SSE2__)
  const __m128i q = _mm_set1_epi8(quote), feed = _mm_set1_epi8('\n'), ret = _mm_set1_epi8('\r');
  for (; to - from >= 16; from += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, q),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, feed), _mm_cmpeq_epi8(v, ret)));
    if (const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit)); bits != 0) {
      return from + std::countr_zero(bits);
    }
  }
#endif
  for (; from < to; ++from) {
    if (*from == quote || *from == '\n' || *from == '\r') return from;
  }
  return to;
}

// Every byte, so that a symbol token's text can point at its own.
inline constexpr auto kEveryByte = [] {
  std::array<char, 256> bytes{};
  for (int c = 0; c < 256; ++c)
    bytes[c] = static_cast<char>(c);
  return bytes;
}();

/// How deep include directives nest, and how many one file may hold.
inline constexpr std::size_t kDeepestInclude = 16;
inline constexpr std::size_t kMostIncludes = 4096;

// A source's window of bytes. A run reads thousands of small files one after another on each
// thread: a window goes back to its thread's few spare ones, so that the next source neither
// asks the allocator for it nor faults its pages in afresh.
inline constexpr std::size_t kWindowSize = 64 * 1024;

struct ReturnWindow {
  void operator()(char* window) const;
};
using Window = std::unique_ptr<char[], ReturnWindow>;

inline std::vector<std::unique_ptr<char[]>>& SpareWindows() {
  thread_local std::vector<std::unique_ptr<char[]>> spares;
  return spares;
}

inline void ReturnWindow::operator()(char* window) const {
  std::vector<std::unique_ptr<char[]>>& spares = SpareWindows();
  std::unique_ptr<char[]> owned(window);
  // Within the room TakeWindow made: a window goes back without an allocation that could fail.
  if (spares.size() < spares.capacity()) spares.push_back(std::move(owned));
}

inline Window TakeWindow() {
  std::vector<std::unique_ptr<char[]>>& spares = SpareWindows();
  spares.reserve(kDeepestInclude + 1);
  if (spares.empty()) return Window(std::make_unique_for_overwrite<char[]>(kWindowSize).release());
  Window window(spares.back().release());
  spares.pop_back();
  return window;
}

class Lexer {
 public:
  /// A lexer over a whole text in memory (read up to its first byte 26).
  Lexer(std::string_view text, Dialect dialect, SkipperStrides strides = SkipperStrides::Widest)
      : dialect_(dialect), mode_(InitialMode(dialect)), strides_(strides) {
    Source& main = sources_.emplace_back();
    main.bytes = text.data();
    main.size = std::min(text.size(), text.find(kEndOfText));
    main.ended = true;
    words_ = WordSetOf(dialect_, mode_);
  }

  /// A lexer over a source read a window at a time.
  Lexer(SourceReader read, Dialect dialect, SkipperStrides strides = SkipperStrides::Widest)
      : dialect_(dialect), mode_(InitialMode(dialect)), strides_(strides) {
    Source& main = sources_.emplace_back();
    main.read = std::move(read);
    main.storage = TakeWindow();
    main.bytes = main.storage.get();
    words_ = WordSetOf(dialect_, mode_);
  }

  void SetIncludeOpener(IncludeOpener opener) { opener_ = std::move(opener); }

  WordSet Words() const { return words_; }

  /// The next token of the declarations.
  // Each path returns the token that a reader made in the caller's place: a copy of a token
  // just written field by field would wait for those writes to land.
  Token Next() {
    for (;;) {
      if (!HasByte()) {
        if (PopInclude()) continue;
        return EndToken();
      }
      Source& s = Top();
      const auto c = static_cast<unsigned char>(s.bytes[s.at]);
      switch (kByteClasses[c]) {
        case kBlank:
          do {
            ++s.at;
          } while (s.at < s.size &&
                   kByteClasses[static_cast<unsigned char>(s.bytes[s.at])] == kBlank);
          continue;
        case kLetter:
          return ReadWord(TokenKind::Word);
        case kDigit:
          return ReadWord(TokenKind::Number);
        case kSymbol:
          break;
      }
      const char after = ByteAfter();
      Source& t = Top();  // ByteAfter may have moved the window
      if (c == '{') {
        SkipBraceComment();
      } else if (c == '(' && after == '*') {
        SkipParenComment();
      } else if (c == '/' && after == '/') {
        SkipLineComment();
      } else if (c == '\'') {
        return ReadString();
      } else if ((c == '$' || c == '&' || c == '%' || c == '#') && IsWordChar(after)) {
        ++t.at;  // a number ($FF, &777, %101, #13) or an escaped identifier (&begin): no name
        return ReadWord(TokenKind::Number);
      } else {
        return ReadSymbol(c, after);
      }
    }
  }

  /// Skips a statement part up to the next keyword of `events` (or ";" with `semicolons`) that
  /// stands outside comments and strings, and returns it; an End token at the end of the text.
  Token NextEvent(KeywordSet events, bool semicolons) {
    return Skip(events, {.semicolons = semicolons});
  }

  /// Skips a value up to the next keyword of `events`, ";" or bracket ("(", ")", "[", "]")
  /// outside comments and strings, and returns it; an End token at the end of the text.
  Token NextInValue(KeywordSet events) {
    return Skip(events, {.semicolons = true, .brackets = true});
  }

  /// Skips the body of an asm block after its "asm", up to and with its "end" (not a label
  /// "@end"; "..." strings count there too), and returns that "end".
  Token SkipAsmBody() { return Skip(Bit(Keyword::End), {.inAsm = true}); }

 private:
  static constexpr std::size_t kWindow = kWindowSize;
  static constexpr std::size_t kTextSlots = 8;

  // One source being read: the file or an included file.
  struct Source {
    SourceReader read;  // empty: `bytes` hold it all
    Window storage;
    const char* bytes = nullptr;
    std::size_t size = 0;     // bytes in the window
    std::size_t at = 0;       // the next byte, in the window
    SourceOffset base = 0;    // the source's offset of bytes[0]
    bool ended = false;       // nothing more to read
    std::size_t counted = 0;  // lines are counted up to here, in the window
    std::uint32_t line = 1;
    std::uint32_t index = 0;    // among the file's sources
    SourceOffset placedAt = 0;  // an included file: where its directive stands in the file
  };

  Source& Top() { return sources_.back(); }

  // Moves the window on, keeping its bytes from `keep` (which come to its front); false when
  // no byte came. Lines are counted before the bytes go.
  bool Refill(Source& s, std::size_t keep) {
    if (s.ended || s.size - keep >= kWindow) return false;
    CountLines(s, keep);
    std::memmove(s.storage.get(), s.bytes + keep, s.size - keep);
    s.base += keep;
    s.size -= keep;
    s.at -= keep;
    s.counted = s.counted > keep ? s.counted - keep : 0;
    const std::size_t got = s.read(s.storage.get() + s.size, kWindow - s.size);
    if (got == 0) {
      s.ended = true;
      return false;
    }
    char* const fresh = s.storage.get() + s.size;
    if (const void* stop = std::memchr(fresh, kEndOfText, got)) {
      s.size += static_cast<std::size_t>(static_cast<const char*>(stop) - fresh);
      s.ended = true;
      return static_cast<const char*>(stop) != fresh;
    }
    s.size += got;
    return true;
  }

  // Whether a byte stands at the current place, bringing more into the window when it must.
  bool HasByte() {
    Source& s = Top();
    return s.at < s.size || Refill(s, s.at);
  }

  // The byte after the current one ('\0' at the end), keeping the current one in the window.
  char ByteAfter() {
    Source& s = Top();
    if (s.at + 1 >= s.size && !Refill(s, s.at)) return '\0';
    return s.at + 1 < s.size ? s.bytes[s.at + 1] : '\0';
  }

  void CountLines(Source& s, std::size_t upTo) {
    if (upTo > s.counted) {
      s.line += static_cast<std::uint32_t>(CountLineFeeds(s.bytes + s.counted, s.bytes + upTo));
      s.counted = upTo;
    }
  }

  // The place of the current byte in the file.
  SourceOffset Offset() {
    const Source& s = Top();
    return sources_.size() == 1 ? s.base + s.at : s.placedAt;
  }
  SourceOffset EndOffset() { return Offset(); }

  Token StartToken(TokenKind kind) {
    Source& s = Top();
    CountLines(s, s.at);
    Token token;
    token.kind = kind;
    token.offset = Offset();
    token.source = s.index;
    token.line = s.line;
    token.sourceOffset = s.base + s.at;
    return token;
  }

  Token EndToken() {
    Token end = StartToken(TokenKind::End);
    end.end = end.offset;
    return end;
  }

  // A word or number from the current byte; its letters are copied for the parser.
  Token ReadWord(TokenKind kind) {
    Token token = StartToken(kind);
    Source* s = &Top();
    std::size_t start = s->at;
    bool tooLong = false;
    ++s->at;
    for (;;) {
      s->at = WordEnd(s->bytes, s->at, s->size);
      if (s->at < s->size) break;
      // The window ends in the word: it is kept (past the longest name, only its place) and read
      // on; the window moves start and end alike.
      if (s->at - start > kLongestDeclaredName) {
        tooLong = true;
        start = s->at;
      }
      const std::size_t back = s->at - start;
      const bool more = Refill(*s, start);
      start = s->at - back;
      if (!more) break;
    }
    const std::size_t length = s->at - start;
    if (!tooLong && length <= kLongestDeclaredName) {
      std::array<char, kLongestDeclaredName>& slot = texts_[nextText_++ % kTextSlots];
      // Most words are short: a copy of a fixed 32 bytes is one move, where they are there.
      if (length <= 32 && start + 32 <= s->size) {
        std::memcpy(slot.data(), s->bytes + start, 32);
      } else {
        std::memcpy(slot.data(), s->bytes + start, length);
      }
      token.text = {slot.data(), length};
    }
    if (kind == TokenKind::Word) token.keyword = KeywordOf(token.text, words_);
    token.end = EndOffset();
    return token;
  }

  // A symbol from the current byte `c`, with `after` when the two make ":=" or "..".
  Token ReadSymbol(unsigned char c, char after) {
    Token symbol = StartToken(TokenKind::Symbol);
    const bool pair = (c == ':' && after == '=') || (c == '.' && after == '.');
    symbol.text = pair ? (c == ':' ? std::string_view(":=") : std::string_view(".."))
                       : std::string_view(&kEveryByte[c], 1);
    Top().at += pair ? 2 : 1;
    symbol.end = EndOffset();
    return symbol;
  }

  // A string from its quote at the current byte to the next quote or the end of the line; its
  // text is what stands between the quotes when that is short (a unit's path), else empty.
  Token ReadString() {
    Token token = StartToken(TokenKind::String);
    const Source& s = Top();
    const SourceOffset base = s.base;
    const std::size_t start = s.at + 1;
    const std::size_t sourcesBefore = sources_.size();
    SkipString('\'');
    const Source& t = Top();
    if (sources_.size() == sourcesBefore && t.base == base && t.at > start) {
      const std::size_t length = t.at - start - (t.bytes[t.at - 1] == '\'' ? 1 : 0);
      if (length <= kLongestDeclaredName) {
        std::array<char, kLongestDeclaredName>& slot = texts_[nextText_++ % kTextSlots];
        std::memcpy(slot.data(), t.bytes + start, length);
        token.text = {slot.data(), length};
      }
    }
    token.end = EndOffset();
    return token;
  }

  // A string from its `quote` at the current byte to the next one or the end of the line; in
  // Delphi three (or five...) quotes that end a line open a string up to as many at the start of
  // a later line, blanks before them.
  void SkipString(char quote) {
    if (quote == '\'' && dialect_ == Dialect::Delphi && SkipMultiLineString()) return;
    ++Top().at;
    for (;;) {
      Source& s = Top();
      s.at = static_cast<std::size_t>(FindStringEnd(s.bytes + s.at, s.bytes + s.size, quote) -
                                      s.bytes);
      if (s.at < s.size || !Refill(s, s.at)) break;
    }
    if (HasByte() && Top().bytes[Top().at] == quote) ++Top().at;
  }

  // Moves on to the first byte for which `stop` holds (to the end when there is none).
  template <typename Stop>
  void SkipTo(const Stop& stop) {
    for (;;) {
      Source& s = Top();
      const char* found = std::find_if(s.bytes + s.at, s.bytes + s.size, stop);
      s.at = static_cast<std::size_t>(found - s.bytes);
      if (s.at < s.size || !Refill(s, s.at)) return;
    }
  }

  // The byte `ahead` places after the current one, '\0' past the end.
  char PeekAhead(std::size_t ahead) {
    Source& s = Top();
    while (s.at + ahead >= s.size) {
      if (!Refill(s, s.at)) return '\0';
    }
    return s.bytes[s.at + ahead];
  }

  bool SkipMultiLineString() {
    std::size_t quotes = 0;
    while (quotes < 255 && PeekAhead(quotes) == '\'')
      ++quotes;
    std::size_t after = quotes;
    while (after < 512 && (PeekAhead(after) == ' ' || PeekAhead(after) == '\t'))
      ++after;
    const char lineEnd = PeekAhead(after);
    if (quotes < 3 || quotes % 2 == 0 || (lineEnd != '\n' && lineEnd != '\r')) return false;
    Top().at += after;
    for (;;) {
      SkipTo([](char c) { return c == '\n' || c == '\r'; });
      SkipTo([](char c) { return c != '\n' && c != '\r'; });
      SkipTo([](char c) { return c != ' ' && c != '\t'; });
      if (!HasByte()) return true;
      std::size_t closing = 0;
      while (closing < quotes && PeekAhead(closing) == '\'')
        ++closing;
      if (closing == quotes) {
        Top().at += quotes;
        return true;
      }
      Top().at += std::max<std::size_t>(closing, 1);
    }
  }

  // The start of a directive's text, kept while a comment is skipped.
  void KeepDirective(const char* from, const char* to) {
    const std::size_t room = kDirectiveLength - directive_.size();
    directive_.append(from, std::min<std::size_t>(room, static_cast<std::size_t>(to - from)));
  }

  // A { } comment from its brace at the current byte, to the end when it is never closed.
  void SkipBraceComment() {
    Source* s = &Top();
    ++s->at;
    const bool isDirective = HasByte() && Top().bytes[Top().at] == '$';
    directive_.clear();
    int depth = 1;
    const bool nested = mode_.nestedComments;
    for (;;) {
      s = &Top();
      const char* from = s->bytes + s->at;
      const char* end = s->bytes + s->size;
      const char* found = nested
                              ? std::find_if(from, end, [](char c) { return c == '{' || c == '}'; })
                              : static_cast<const char*>(std::memchr(from, '}', s->size - s->at));
      if (found == nullptr) found = end;
      if (isDirective && depth == 1) KeepDirective(from, found);
      s->at = static_cast<std::size_t>(found - s->bytes);
      if (found == end) {
        if (!Refill(*s, s->at)) return;
        continue;
      }
      ++s->at;
      if (*found == '{') {
        ++depth;
      } else if (--depth == 0) {
        break;
      }
    }
    if (isDirective) Directive();
  }

  // A (* *) comment from its "(" at the current byte: it closes at the first "*)" whose star is
  // not the opener's.
  void SkipParenComment() {
    Source* s = &Top();
    s->at += 2;
    const bool isDirective = HasByte() && Top().bytes[Top().at] == '$';
    directive_.clear();
    int depth = 1;
    const bool nested = mode_.nestedComments;
    for (;;) {
      s = &Top();
      if (s->at + 1 >= s->size) {
        if (!Refill(*s, s->at)) {
          s->at = s->size;
          return;
        }
        if (s->at + 1 >= s->size) continue;
      }
      const char* from = s->bytes + s->at;
      const char* last = s->bytes + s->size - 1;  // a pair starts before it
      const char* found =
          nested ? std::find_if(from, last, [](char c) { return c == '*' || c == '('; })
                 : static_cast<const char*>(
                       std::memchr(from, '*', static_cast<std::size_t>(last - from)));
      if (found == nullptr) found = last;
      if (isDirective && depth == 1) KeepDirective(from, found);
      s->at = static_cast<std::size_t>(found - s->bytes);
      if (found == last) continue;  // the window moves on, keeping the last byte
      if (found[0] == '*' && found[1] == ')') {
        s->at += 2;
        if (--depth == 0) break;
      } else if (found[0] == '(' && found[1] == '*') {
        s->at += 2;
        ++depth;
      } else {
        if (isDirective && depth == 1) KeepDirective(found, found + 1);
        ++s->at;
      }
    }
    if (isDirective) Directive();
  }

  void SkipLineComment() {
    SkipTo([](char c) { return c == '\n' || c == '\r'; });
  }

  // Reads the directive kept in directive_ (its text after the "$"): an include is read from
  // here on, a mode switches the reserved words and the comments.
  void Directive() {
    std::string_view text = directive_;
    if (text.starts_with('$')) text.remove_prefix(1);
    std::size_t nameEnd = 0;
    while (nameEnd < text.size() && IsWordChar(text[nameEnd]))
      ++nameEnd;
    const std::string_view name = text.substr(0, nameEnd);
    std::string_view rest = text.substr(nameEnd);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (rest.empty() || !blank(rest[0])) return;  // {$I+}, {$I-,R+} are switches
    while (!rest.empty() && blank(rest.front()))
      rest.remove_prefix(1);
    while (!rest.empty() && (blank(rest.back()) || rest.back() == '*'))
      rest.remove_suffix(1);
    if (EqualIgnoringCase(name, "I") || EqualIgnoringCase(name, "INCLUDE")) {
      Include(rest);
    } else if (EqualIgnoringCase(name, "MODE")) {
      std::size_t end = 0;
      while (end < rest.size() && IsWordChar(rest[end]))
        ++end;
      if (const std::optional<LanguageMode> mode = ModeNamed(dialect_, rest.substr(0, end))) {
        mode_ = *mode;
        words_ = WordSetOf(dialect_, mode_);
      }
    }
  }

  void Include(std::string_view name) {
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
      name = name.substr(1, name.size() - 2);
    }
    // {$I %DATE%} and the like insert the compiler's information, not a file.
    if (name.empty() || name.front() == '%' || !opener_ || sources_.size() > kDeepestInclude ||
        includeCount_ >= kMostIncludes) {
      return;
    }
    ++includeCount_;
    const SourceOffset placedAt = Offset();
    std::optional<OpenedSource> opened = opener_(name, Top().index, placedAt);
    if (!opened) return;
    Source& included = sources_.emplace_back();
    included.read = std::move(opened->read);
    included.storage = TakeWindow();
    included.bytes = included.storage.get();
    included.index = opened->index;
    included.placedAt = placedAt;
  }

  bool PopInclude() {
    if (sources_.size() == 1) return false;
    sources_.pop_back();
    return true;
  }

  // The lower-case first letters of the words of `events` in the reserved words in force.
  void PrepareLetters(KeywordSet events) {
    if (events == lettersFor_ && words_ == lettersWords_) return;
    lettersFor_ = events;
    lettersWords_ = words_;
    letterCount_ = secondCount_ = 0;
    firstNibbles_ = secondNibbles_ = {};
    const auto add = [](std::array<char, 26>& letters, std::size_t& count,
                        std::array<std::uint8_t, 32>& nibbles, char letter) {
      if (std::ranges::find(letters.begin(), letters.begin() + count, letter) ==
          letters.begin() + count) {
        letters[count++] = letter;
        // Both halves of a 32-byte register look bytes up in their own 16.
        const auto low = static_cast<std::size_t>(letter & 0x0F);
        const auto bit = static_cast<std::uint8_t>((letter >> 4) == 6 ? 1 : 2);
        nibbles[low] |= bit;
        nibbles[low + 16] |= bit;
      }
    };
    for (const KeywordEntry& steering : kSteering) {
      if ((events & Bit(steering.second)) == 0 ||
          KeywordOf(steering.first, words_) == Keyword::None)
        continue;
      add(letters_, letterCount_, firstNibbles_, steering.first[0]);
      add(seconds_, secondCount_, secondNibbles_, steering.first[1]);
    }
    // With no letter, the first is a byte that starts no word.
    if (letterCount_ == 0) letters_[0] = seconds_[0] = ' ';
  }

  bool IsEventLetter(char c) const {
    const char lower = static_cast<char>(c | 0x20);
    return std::ranges::find(letters_.begin(), letters_.begin() + letterCount_, lower) !=
           letters_.begin() + letterCount_;
  }

  // What ends a skip besides the words of its events.
  struct Stops {
    bool semicolons = false;  // ";"
    bool brackets = false;    // "(" (one that opens no comment), ")", "[" and "]"
    bool inAsm = false;       // in an asm body "..." strings and labels ("@end") are passed over
  };

  // Skips to the next event: a word of `events`, or a symbol of `stops`.
  Token Skip(KeywordSet events, Stops stops) {
    const bool semicolons = stops.semicolons, inAsm = stops.inAsm;
    PrepareLetters(events);
    bool afterWord = false;  // the byte before the current one continues a word (or is "$")
    for (;;) {
      if (!HasByte()) {
        if (PopInclude()) {
          afterWord = false;
          continue;
        }
        return EndToken();
      }
#if defined(__x86_64__)
      if (strides_ != SkipperStrides::Bytes &&
          (kAvx2 && strides_ == SkipperStrides::Widest ? SkipWider(events, stops, afterWord)
                                                       : SkipWide(stops, afterWord))) {
        continue;
      }
#endif
      Source& s = Top();
      const auto c = static_cast<unsigned char>(s.bytes[s.at]);
      if (IsWordChar(c)) {
        if (afterWord || kByteClasses[c] == kDigit || !IsEventLetter(static_cast<char>(c))) {
          ++s.at;
          afterWord = true;
          continue;
        }
        // Most such words are no event: they are passed over without making a token.
        const std::size_t end = WordEnd(s.bytes, s.at + 1, s.size);
        afterWord = false;
        if (end < s.size || s.ended) {
          const Keyword keyword = KeywordOf({s.bytes + s.at, end - s.at}, words_);
          if (keyword == Keyword::None || (events & Bit(keyword)) == 0) {
            s.at = end;
            continue;
          }
        }
        Token word = ReadWord(TokenKind::Word);  // an event, or a word the window cuts
        if (word.keyword != Keyword::None && (events & Bit(word.keyword)) != 0) return word;
        continue;
      }
      afterWord = c == '$' || (inAsm && c == '@');
      if (c == ';' && semicolons) return Next();
      if (stops.brackets && (c == ')' || c == '[' || c == ']')) return Next();
      if (c == '{') {
        SkipBraceComment();
      } else if (c == '\'' || (c == '"' && inAsm)) {
        SkipString(static_cast<char>(c));
      } else if (c == '(' || c == '/') {
        const char after = ByteAfter();
        if (c == '(' && after == '*') {
          SkipParenComment();
        } else if (c == '/' && after == '/') {
          SkipLineComment();
        } else if (c == '(' && stops.brackets) {
          return Next();
        } else {
          ++Top().at;
        }
      } else {
        ++s.at;
      }
    }
  }

#if defined(__x86_64__)
  // Passes over whole 16-byte strides of the window in which nothing can matter: true when the
  // caller should look again (the window moved on, or fewer than 16 bytes were left), false
  // when the byte at the current place is to be looked at, a word's start or a special byte.
  bool SkipWide(Stops stops, bool& afterWord) {
    const bool semicolons = stops.semicolons, inAsm = stops.inAsm;
    Source& s = Top();
    if (s.size - s.at < 16) {
      if (s.ended) return false;
      Refill(s, s.at);
      return true;
    }
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const char* const bytes = s.bytes;
    unsigned carry = afterWord ? 1 : 0;
    while (s.at + 16 <= s.size) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + s.at));
      const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
      const __m128i word = WordBytes16(v);
      __m128i special = _mm_or_si128(is(v, '{'), is(v, '\''));
      if (semicolons) special = _mm_or_si128(special, is(v, ';'));
      if (stops.brackets) {
        special = _mm_or_si128(_mm_or_si128(special, _mm_or_si128(is(v, '('), is(v, ')'))),
                               _mm_or_si128(is(v, '['), is(v, ']')));
      }
      if (inAsm) special = _mm_or_si128(special, is(v, '"'));
      __m128i first = is(lower, letters_[0]), second = is(lower, seconds_[0]);
      for (std::size_t i = 1; i < letterCount_; ++i)
        first = _mm_or_si128(first, is(lower, letters_[i]));
      for (std::size_t i = 1; i < secondCount_; ++i)
        second = _mm_or_si128(second, is(lower, seconds_[i]));
      __m128i before = is(v, '$');
      if (inAsm) before = _mm_or_si128(before, is(v, '@'));
      const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
      const unsigned words = bits(word);
      const unsigned wordOrBefore = words | bits(before);
      // The byte after the last is the next stride's: a pair that may go on there is looked at.
      constexpr unsigned kLast = 1u << 15;
      const unsigned starts = bits(_mm_and_si128(word, first)) & ((bits(second) >> 1) | kLast) &
                              ~((wordOrBefore << 1) | carry);
      // "(" and "/" matter only as "(*" and "//".
      const unsigned slashes = bits(is(v, '/'));
      const unsigned pairs = (bits(is(v, '(')) & ((bits(is(v, '*')) >> 1) | kLast)) |
                             (slashes & ((slashes >> 1) | kLast));
      const unsigned events = starts | bits(special) | pairs;
      if (events == 0) {
        carry = (wordOrBefore >> 15) & 1;
        s.at += 16;
        continue;
      }
      // A word's start follows no word character; a special byte is no word character.
      s.at += static_cast<std::size_t>(std::countr_zero(events));
      afterWord = false;
      return false;
    }
    afterWord = carry != 0;
    return true;
  }

  // SkipWide with 32-byte strides, where the processor has AVX2, and more: it passes over the
  // strings, comments and words that are no event it meets in the window itself, and leaves to
  // the caller only events, directives, nested comments, Delphi's strings and what the window cuts.
  [[gnu::target("avx2,bmi")]] bool SkipWider(KeywordSet events, Stops stops, bool& afterWord) {
    const bool semicolons = stops.semicolons, inAsm = stops.inAsm;
    Source& s = Top();
    if (s.size - s.at < 32) return SkipWide(stops, afterWord);
    const auto in = InRange32;
    const auto is = Equal32;
    const auto mask = Mask32;
    const char* const bytes = s.bytes;
    const std::size_t size = s.size;
    const bool plainComments = !mode_.nestedComments;
    const bool plainStrings = dialect_ != Dialect::Delphi;
    // Whether a lower-cased byte is one of the letters: its low half picks the bits of the
    // letters that end in it (1 for "`" to "o", 2 for "p" to "z"), its high half the bit it
    // would need; any other byte needs none.
    const __m256i firstNibbles =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(firstNibbles_.data()));
    const __m256i secondNibbles =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(secondNibbles_.data()));
    const __m256i highBits = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                              0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i lowHalf = _mm256_set1_epi8(0x0F);
    std::size_t at = s.at;
    std::uint32_t carry = afterWord ? 1 : 0;
    // Leaves the byte at `place` to the caller.
    const auto leave = [&](std::size_t place) {
      s.at = place;
      afterWord = false;
      return false;
    };
    while (at + 32 <= size) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
      const __m256i lower = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
      const __m256i word =
          _mm256_or_si256(_mm256_or_si256(in(v, '0', '9'), in(lower, 'a', 'z')), is(v, '_'));
      __m256i special = _mm256_or_si256(is(v, '{'), is(v, '\''));
      if (semicolons) special = _mm256_or_si256(special, is(v, ';'));
      if (stops.brackets) {
        special = _mm256_or_si256(_mm256_or_si256(special, _mm256_or_si256(is(v, '('), is(v, ')'))),
                                  _mm256_or_si256(is(v, '['), is(v, ']')));
      }
      if (inAsm) special = _mm256_or_si256(special, is(v, '"'));
      const __m256i low = _mm256_and_si256(lower, lowHalf);
      const __m256i high =
          _mm256_shuffle_epi8(highBits, _mm256_and_si256(_mm256_srli_epi16(lower, 4), lowHalf));
      const std::uint32_t first = OneOf32(firstNibbles, low, high);
      const std::uint32_t second = OneOf32(secondNibbles, low, high);
      __m256i before = is(v, '$');
      if (inAsm) before = _mm256_or_si256(before, is(v, '@'));
      const std::uint32_t words = mask(word);
      const std::uint32_t wordOrBefore = words | mask(before);
      // The byte after the last is the next stride's: a pair that may go on there is looked at.
      constexpr std::uint32_t kLast = std::uint32_t{1} << 31;
      const std::uint32_t starts =
          words & first & ((second >> 1) | kLast) & ~((wordOrBefore << 1) | carry);
      // "(" and "/" matter only as "(*" and "//".
      const std::uint32_t slashes = mask(is(v, '/'));
      const std::uint32_t pairs = (mask(is(v, '(')) & ((mask(is(v, '*')) >> 1) | kLast)) |
                                  (slashes & ((slashes >> 1) | kLast));
      std::uint32_t found = starts | mask(special) | pairs;
      if (found == 0) {
        carry = wordOrBefore >> 31;
        at += 32;
        continue;
      }
      // What ends a string, a comment or a word inside this stride: most end where they begin,
      // and the events after them are taken from the same stride.
      const std::uint32_t lineEnds = mask(_mm256_or_si256(is(v, '\n'), is(v, '\r')));
      const std::uint32_t quotes = mask(is(v, '\''));
      const std::uint32_t doubleQuotes = inAsm ? mask(is(v, '"')) : 0;
      const std::uint32_t braces = mask(is(v, '}'));
      const std::uint32_t starParens = mask(is(v, '*')) & (mask(is(v, ')')) >> 1);
      // The first of `ends` from `from` on; 32 or more when the stride holds none.
      const auto firstFrom = [](std::uint32_t ends, unsigned from) -> unsigned {
        return from >= 32 ? 32 : static_cast<unsigned>(std::countr_zero(ends >> from)) + from;
      };
      std::size_t next = at + 32;  // where the stride after this one is read
      bool beyond = false;         // the last thing passed over goes on beyond the stride
      while (found != 0) {
        const unsigned offset = static_cast<unsigned>(std::countr_zero(found));
        const std::size_t place = at + offset;
        const char c = bytes[place];
        std::size_t resume = 0;  // where the passed-over word, string or comment ends; 0: none
        if ((starts >> offset & 1) != 0) {
          // A word that may be an event: its end, from the stride's word characters on.
          const std::size_t end = WordEnd(
              bytes, place + static_cast<std::size_t>(std::countr_one(words >> offset)), size);
          if (end == size) return leave(place);
          const Keyword keyword = KeywordOf({bytes + place, end - place}, words_);
          if (keyword != Keyword::None && (events & Bit(keyword)) != 0) return leave(place);
          resume = end;
        } else if ((c == '\'' && plainStrings) || c == '"') {
          const unsigned close =
              firstFrom((c == '"' ? doubleQuotes : quotes) | lineEnds, offset + 1);
          if (close < 32) {
            resume = at + close + (bytes[at + close] == c ? 1 : 0);
          } else {
            const char* const stop = bytes + size;
            const char* end = FindStringEnd(bytes + at + 32, stop, c);
            if (end < stop) resume = static_cast<std::size_t>(end - bytes) + (*end == c ? 1 : 0);
          }
        } else if (c == '{' && plainComments && place + 1 < size && bytes[place + 1] != '$') {
          if (const unsigned close = firstFrom(braces, offset + 1); close < 32) {
            resume = at + close + 1;
          } else if (const void* brace = std::memchr(bytes + at + 32, '}', size - at - 32)) {
            resume = static_cast<std::size_t>(static_cast<const char*>(brace) - bytes) + 1;
          }
        } else if ((c == '(' || c == '/') && place + 2 < size) {
          const char after = bytes[place + 1];
          if (c == '(' && after != '*' && stops.brackets) {
            return leave(place);
          } else if ((c == '(' && after != '*') || (c == '/' && after != '/')) {
            resume = place + 1;
          } else if (c == '/') {
            if (const unsigned close = firstFrom(lineEnds, offset + 2); close < 32) {
              resume = at + close;
            } else {
              const char* const stop = bytes + size;
              const char* end = FindStringEnd(bytes + std::max(at + 32, place + 2), stop, '\n');
              if (end < stop) resume = static_cast<std::size_t>(end - bytes);
            }
          } else if (plainComments && bytes[place + 2] != '$') {
            // The first "*)" whose star is not the opener's.
            if (const unsigned close = firstFrom(starParens, offset + 2); close < 31) {
              resume = at + close + 2;
            } else {
              const char* const stop = bytes + size;
              for (const char* star = bytes + std::max(at + 31, place + 2);;) {
                star = static_cast<const char*>(
                    std::memchr(star, '*', static_cast<std::size_t>(stop - star)));
                if (star == nullptr || star + 1 >= stop) break;
                if (star[1] == ')') {
                  resume = static_cast<std::size_t>(star - bytes) + 2;
                  break;
                }
                ++star;
              }
            }
          }
        }
        if (resume == 0) return leave(place);
        if (resume >= at + 32) {
          next = resume;
          beyond = true;
          break;
        }
        found &= ~std::uint32_t{0} << (resume - at);
      }
      // A word, string or comment that goes on beyond the stride was passed over whole: no word
      // goes on at `next`. Else the stride's last byte carries on, as from any stride.
      carry = beyond ? 0 : wordOrBefore >> 31;
      at = next;
    }
    s.at = at;
    afterWord = carry != 0;
    return true;
  }

#endif

  static constexpr std::size_t kDirectiveLength = 512;
#if defined(__x86_64__)
  // Whether the statement skipper takes 32-byte strides.
  inline static const bool kAvx2 = __builtin_cpu_supports("avx2");
#endif

  const Dialect dialect_;
  LanguageMode mode_;
  const SkipperStrides strides_;
  WordSet words_;
  std::vector<Source> sources_;  // the file, then the includes being read
  IncludeOpener opener_;
  std::size_t includeCount_ = 0;
  std::string directive_;
  std::array<std::array<char, kLongestDeclaredName>, kTextSlots> texts_{};
  std::size_t nextText_ = 0;
  // The first and second letters of the current events (see PrepareLetters).
  std::array<char, 26> letters_{}, seconds_{};
  alignas(32) std::array<std::uint8_t, 32> firstNibbles_{}, secondNibbles_{};
  std::size_t letterCount_ = 0, secondCount_ = 0;
  KeywordSet lettersFor_ = 0;
  WordSet lettersWords_ = WordSet::Turbo;
};

}  // namespace declaration_lexer
