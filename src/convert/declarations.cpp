// This file implements the declaration reader: a parser over the tokens of declaration_lexer.h
// that follows only the parts of the grammar where names are declared. Every loop
// takes a token or returns to a caller that will, the nesting of types is bounded, and a keyword
// that cannot stand where it is ends the construct being read, so broken text resynchronises at
// the next section.
#include "convert/declarations.h"

#include <algorithm>

#include "convert/declaration_lexer.h"
#include "convert/word_tables.h"

namespace {

using namespace declaration_lexer;

// Types nest no deeper than this for the parser; deeper text is read flat.
constexpr int kDeepestNesting = 64;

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
