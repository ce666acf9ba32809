// This file implements the declaration reader: a lexer that knows strings and both comment forms,
// and a parser that follows only the parts of the grammar where names are declared. Every loop
// takes a token or returns to a caller that will, the nesting of types is bounded, and a keyword
// that cannot stand where it is ends the construct being read, so broken text resynchronises at
// the next section.
#include "convert/declarations.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "convert/dialect_words.h"
#include "convert/word_tables.h"

namespace {

// Types nest no deeper than this for the parser; deeper text is read flat.
constexpr int kDeepestNesting = 64;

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
constexpr std::array<std::pair<std::string_view, Keyword>, 23> kSteering = {{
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
constexpr auto kReaderKeywords = [] {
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
constexpr std::size_t kLongestKeyword =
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
constexpr auto kFirstLetterStarts = [] {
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
Keyword KeywordOf(std::string_view word) {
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

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

// A section or a block begins here: inside a type or a list it can only mean the text is broken.
bool StartsSection(Keyword keyword) {
  switch (keyword) {
    case Keyword::Asm:
    case Keyword::Begin:
    case Keyword::Const:
    case Keyword::Constructor:
    case Keyword::Destructor:
    case Keyword::Exports:
    case Keyword::Function:
    case Keyword::Implementation:
    case Keyword::Interface:
    case Keyword::Label:
    case Keyword::Library:
    case Keyword::Procedure:
    case Keyword::Program:
    case Keyword::Type:
    case Keyword::Unit:
    case Keyword::Uses:
    case Keyword::Var:
      return true;
    default:
      return false;
  }
}

bool StartsRoutine(Keyword keyword) {
  return keyword == Keyword::Procedure || keyword == Keyword::Function ||
         keyword == Keyword::Constructor || keyword == Keyword::Destructor;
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

constexpr auto kByteClasses = [] {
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
  // Statements are most of a source, so this skips them without making tokens.
  void SkipBlocks(int depth) {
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
        if (at_ - start < 3 || at_ - start > 5) continue;
        const Keyword keyword = KeywordOf(source_.substr(start, at_ - start));
        if (keyword == Keyword::Begin || keyword == Keyword::Case || keyword == Keyword::Asm) {
          ++depth;
        } else if (keyword == Keyword::End && --depth == 0) {
          return;
        }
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

enum class Section { None, Const, Type, Var, Label };

class Parser {
 public:
  Parser(std::string_view source,
         const std::function<void(std::string_view, std::size_t)>& declared)
      : lexer_(source), lines_(lexer_.Source()), declared_(declared) {
    next_ = lexer_.Next();
  }

  // The top level and the declaration parts of routines, which nest without needing a stack:
  // each section or heading keyword sets what follows.
  void ReadAll() {
    Section section = Section::None;
    for (;;) {
      const Token token = Take();
      switch (token.keyword) {
        case Keyword::Program:
        case Keyword::Unit:
        case Keyword::Library:
          if (Peek().IsIdentifier()) Declare(Take());
          SkipPastSemicolon();
          section = Section::None;
          break;
        case Keyword::Uses:
        case Keyword::Exports:
          SkipPastSemicolon();
          section = Section::None;
          break;
        case Keyword::Const:
          section = Section::Const;
          break;
        case Keyword::Type:
          section = Section::Type;
          break;
        case Keyword::Var:
          section = Section::Var;
          break;
        case Keyword::Label:
          section = Section::Label;
          break;
        case Keyword::Procedure:
        case Keyword::Function:
        case Keyword::Constructor:
        case Keyword::Destructor:
          ReadHeading(true);
          section = Section::None;
          break;
        case Keyword::Begin:
        case Keyword::Asm:
          SkipStatements();
          section = Section::None;
          break;
        case Keyword::Interface:
        case Keyword::Implementation:
          section = Section::None;
          break;
        default:
          if (token.kind == TokenKind::End) return;
          if (section != Section::None && token.IsIdentifier()) ReadEntry(section, token);
          break;
      }
    }
  }

 private:
  const Token& Peek() const { return next_; }
  Token Take() {
    Token taken = next_;
    next_ = lexer_.Next();
    return taken;
  }

  void Declare(const Token& name) {
    if (name.IsIdentifier() && name.text.size() <= kLongestDeclaredName) {
      declared_(name.text, lines_.LineOf(name.text.data()));
    }
  }

  void SkipPastSemicolon() {
    while (Peek().kind != TokenKind::End && !StartsSection(Peek().keyword)) {
      if (Take().Is(';')) return;
    }
  }

  // One entry of a section, from its first name; what follows its end goes back to ReadAll.
  void ReadEntry(Section section, const Token& first) {
    Declare(first);
    switch (section) {
      case Section::Const:
        if (Peek().Is(':')) {
          Take();
          ReadType(true);
        }
        if (Peek().Is('=')) {
          Take();
          SkipValue();
        }
        break;
      case Section::Type:
        if (Peek().Is('=')) {
          Take();
          ReadType(false);
        }
        break;
      case Section::Var:
        ReadMoreNames();
        if (Peek().Is(':')) {
          Take();
          ReadType(false);
        }
        break;
      case Section::Label:  // the names after a comma come back as entries of their own
      case Section::None:
        break;
    }
  }

  // The names after the first of a list: ", b, c".
  void ReadMoreNames() {
    while (Peek().Is(',')) {
      Take();
      if (Peek().IsIdentifier()) Declare(Take());
    }
  }

  // A constant's value, up to the ";" that ends it (record and array constants hold ";" inside
  // parentheses).
  void SkipValue() {
    int parentheses = 0;
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End || token.keyword == Keyword::End ||
          StartsSection(token.keyword) || (parentheses == 0 && token.Is(';'))) {
        return;
      }
      const Token taken = Take();
      if (taken.Is('(') || taken.Is('[')) ++parentheses;
      if ((taken.Is(')') || taken.Is(']')) && parentheses > 0) --parentheses;
    }
  }

  // A type, up to the ";", ")" or "end" that follows it (or the "=" of a typed constant, with
  // `beforeValue`): enumerations, records, objects and procedural types declare names.
  void ReadType(bool beforeValue) {
    ++nesting_;
    const bool structured = nesting_ < kDeepestNesting;
    int brackets = 0;
    bool typeStart = true;
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End) break;
      if (brackets == 0) {
        if (token.Is(';') || token.Is(')') || token.keyword == Keyword::End) break;
        if (beforeValue && token.Is('=')) break;
        if (StartsSection(token.keyword) && !(typeStart && (token.keyword == Keyword::Procedure ||
                                                            token.keyword == Keyword::Function ||
                                                            token.keyword == Keyword::Const))) {
          break;
        }
      }
      const Token taken = Take();
      if (structured && typeStart && taken.Is('(')) {
        ReadEnumeration();
      } else if (structured && typeStart &&
                 (taken.keyword == Keyword::Procedure || taken.keyword == Keyword::Function)) {
        ReadHeading(false);
      } else if (structured &&
                 (taken.keyword == Keyword::Record || taken.keyword == Keyword::Object)) {
        ReadFields(taken.keyword == Keyword::Object, false);
      } else if (taken.Is('(') || taken.Is('[')) {
        ++brackets;
      } else if ((taken.Is(')') || taken.Is(']')) && brackets > 0) {
        --brackets;
      }
      typeStart = taken.keyword == Keyword::Of || taken.keyword == Keyword::Packed;
    }
    --nesting_;
  }

  // The members of an enumerated type, after its "(".
  void ReadEnumeration() {
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End || token.Is(';') || StartsSection(token.keyword)) return;
      const Token taken = Take();
      if (taken.Is(')')) return;
      Declare(taken);
    }
  }

  // The fields of a record or the fields and methods of an object, after "record" or "object"
  // up to and with their "end"; with `parenthesised`, one variant's fields up to and with ")".
  void ReadFields(bool object, bool parenthesised) {
    ++nesting_;
    if (object && Peek().Is('(')) {  // the ancestor: a use
      while (Peek().kind != TokenKind::End && !Peek().Is(';') && !Take().Is(')')) {
      }
    }
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End) break;
      if (parenthesised ? token.Is(')') : token.keyword == Keyword::End) {
        Take();
        break;
      }
      if (token.keyword == Keyword::End) break;  // a variant left open: the record ends it
      if (token.keyword == Keyword::Case) {
        Take();
        ReadVariantPart();
        continue;
      }
      if (object && StartsRoutine(token.keyword)) {
        Take();
        ReadHeading(true);
        continue;
      }
      if (StartsSection(token.keyword)) break;
      const Token taken = Take();
      if (!taken.IsIdentifier()) continue;
      if (IsVisibility(taken.text) && !Peek().Is(':') && !Peek().Is(',')) continue;
      Declare(taken);
      ReadMoreNames();
      if (Peek().Is(':')) {
        Take();
        ReadType(false);
      }
    }
    --nesting_;
  }

  static bool IsVisibility(std::string_view word) {
    return EqualIgnoringCase(word, "private") || EqualIgnoringCase(word, "public");
  }

  // A record's variant part after "case": the tag field when it is named ("case Kind: TKind
  // of"; in "case TKind of" the name is a type), then each variant's "labels: (fields)".
  void ReadVariantPart() {
    if (Peek().IsIdentifier()) {
      const Token tag = Take();
      if (Peek().Is(':')) Declare(tag);
    }
    bool afterColon = false;
    int parentheses = 0;
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End || token.keyword == Keyword::End ||
          StartsSection(token.keyword) || (parentheses == 0 && token.Is(')'))) {
        return;
      }
      const Token taken = Take();
      if (taken.Is('(') && afterColon && parentheses == 0 && nesting_ < kDeepestNesting) {
        ReadFields(false, true);
      } else if (taken.Is('(')) {
        ++parentheses;
      } else if (taken.Is(')')) {
        --parentheses;
      }
      afterColon = taken.Is(':');
    }
  }

  // A routine's heading after its keyword: its name (the method's for "TObj.Method") when
  // `named`, its parameters and its result type.
  void ReadHeading(bool named) {
    if (named && Peek().IsIdentifier()) {
      Token name = Take();
      if (Peek().Is('.')) {
        Take();
        name = Peek().IsIdentifier() ? Take() : Token{};
      }
      Declare(name);
    }
    if (Peek().Is('(')) {
      Take();
      ReadParameters();
    }
    if (Peek().Is(':')) {
      Take();
      if (Peek().kind == TokenKind::Word && !StartsSection(Peek().keyword)) Take();
    }
  }

  // A parameter list after its "(", up to and with its ")".
  void ReadParameters() {
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End) return;
      if (StartsSection(token.keyword) && token.keyword != Keyword::Var &&
          token.keyword != Keyword::Const) {
        return;
      }
      const Token taken = Take();
      if (taken.Is(')')) return;
      if (taken.Is(':')) {
        ReadType(false);
      } else {
        Declare(taken);
      }
    }
  }

  // A statement part after its "begin" or "asm", up to and with its "end": no declarations.
  void SkipStatements() {
    // The token after "begin" is already read; the lexer skips the rest.
    int depth = 1;
    if (next_.kind == TokenKind::End) return;
    if (next_.keyword == Keyword::Begin || next_.keyword == Keyword::Asm ||
        next_.keyword == Keyword::Case) {
      ++depth;
    } else if (next_.keyword == Keyword::End) {
      --depth;
    }
    if (depth > 0) lexer_.SkipBlocks(depth);
    next_ = lexer_.Next();
  }

  Lexer lexer_;
  LineCounter lines_;
  const std::function<void(std::string_view, std::size_t)>& declared_;
  Token next_;
  int nesting_ = 0;
};

}  // namespace

bool IsReaderKeyword(std::string_view word) {
  return KeywordOf(word) != Keyword::None;
}

void ReadDeclarations(
    std::string_view source,
    const std::function<void(std::string_view name, std::size_t line)>& declared) {
  Parser(source, declared).ReadAll();
}
