// This file implements the declaration reader: a parser over the tokens of declaration_lexer.h
// that follows only the parts of the grammar where names are declared or scopes begin and end,
// and skips the rest of a statement part up to the next word that matters there. Every loop
// takes a token or returns to a caller that will, nesting (of types, routines and regions) is
// bounded, and a keyword that cannot stand where it is ends the construct being read, so broken
// text resynchronises at the next section.
#include "convert/declarations.h"

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "convert/declaration_lexer.h"
#include "convert/word_tables.h"

namespace {

using namespace declaration_lexer;

// Types, routines and regions nest no deeper than this for the parser; deeper text is read flat.
constexpr int kDeepestNesting = 64;

// A `with` statement's expression (or a handler's head) is read up to its "do" for no more
// tokens than this; a longer one opens no region, and the statement part is skipped on.
constexpr int kLongestStatementHead = 32;

// A section or a block begins here: inside a type or a list it can only mean the text is broken.
constexpr bool StartsSection(Keyword keyword) {
  switch (keyword) {
    case Keyword::Asm:
    case Keyword::Begin:
    case Keyword::Const:
    case Keyword::Constructor:
    case Keyword::Destructor:
    case Keyword::Exports:
    case Keyword::Finalization:
    case Keyword::Function:
    case Keyword::Implementation:
    case Keyword::Initialization:
    case Keyword::Interface:
    case Keyword::Label:
    case Keyword::Library:
    case Keyword::Operator:
    case Keyword::Procedure:
    case Keyword::Program:
    case Keyword::Resourcestring:
    case Keyword::Threadvar:
    case Keyword::Type:
    case Keyword::Unit:
    case Keyword::Uses:
    case Keyword::Var:
      return true;
    default:
      return false;
  }
}

// The words that end a constant's value: "end" and those that begin a section.
constexpr KeywordSet kValueEnds = [] {
  KeywordSet ends = Bit(Keyword::End);
  for (unsigned keyword = 0; keyword <= static_cast<unsigned>(Keyword::OtherReserved); ++keyword) {
    if (StartsSection(static_cast<Keyword>(keyword))) ends |= Bit(static_cast<Keyword>(keyword));
  }
  return ends;
}();

// What may begin a type although it begins a section elsewhere.
bool StartsType(Keyword keyword) {
  return keyword == Keyword::Procedure || keyword == Keyword::Function ||
         keyword == Keyword::Const || keyword == Keyword::Interface ||
         keyword == Keyword::Dispinterface || keyword == Keyword::Type;
}

bool IsStructure(Keyword keyword) {
  return keyword == Keyword::Record || keyword == Keyword::Object || keyword == Keyword::Class ||
         keyword == Keyword::Interface || keyword == Keyword::Dispinterface;
}

bool IsVisibility(const Token& token) {
  for (const std::string_view word :
       {"private", "protected", "public", "published", "automated", "strict"}) {
    if (token.IsWord(word)) return true;
  }
  return false;
}

std::string Capitals(std::string_view word) {
  std::string upper(word);
  for (char& c : upper)
    c = UpperAscii(c);
  return upper;
}

enum class Section { None, Const, Type, Var, Label };

// A name read ahead of its declaration, kept while more tokens are read.
struct HeldName {
  std::string text;
  SourceOffset at = 0;
  std::uint32_t source = 0;
  std::uint32_t line = 0;
  SourceOffset sourceAt = 0;
  bool valid = false;
};

HeldName Hold(const Token& token) {
  if (!token.IsIdentifier() || token.text.empty()) return {};
  return {std::string(token.text), token.offset, token.source, token.line,
          token.sourceOffset,      true};
}

// A routine heading without a body, whose parameters a later body's heading repeats.
struct Heading {
  std::uint32_t owner = kNoIndex;                      // the type of a method
  std::uint32_t parent = 0;                            // the region it stands in
  std::uint32_t firstParameter = 0, endParameter = 0;  // its declarations
  std::uint32_t name = kNoIndex;                       // its name's declaration (not a method's)
};

class Parser {
 public:
  Parser(Lexer& lexer, const ReadingOptions& options, FileScopes& scopes)
      : lexer_(lexer), options_(options), out_(scopes) {
    out_.sources.push_back(options.path);
    out_.sourceKeys.emplace_back();
    out_.regions.push_back({});
    regionStack_.push_back(0);
    innerEnd_.push_back(0);
    if (options.includes != nullptr && *options.includes) {
      lexer_.SetIncludeOpener([this](std::string_view name, std::uint32_t includer,
                                     SourceOffset at) { return OpenInclude(name, includer, at); });
    }
    inInterface_ = options.inInterface;
    statementEvents_ = Bit(Keyword::Begin) | Bit(Keyword::End) | Bit(Keyword::Case) |
                       Bit(Keyword::Asm) | Bit(Keyword::With) | Bit(Keyword::Try) |
                       Bit(Keyword::On);
    if (options.dialect == Dialect::Delphi) {
      statementEvents_ |= Bit(Keyword::Var) | Bit(Keyword::Const) | Bit(Keyword::Procedure) |
                          Bit(Keyword::Function);
    }
    Advance();
  }

  // The top level: headings, uses clauses, the parts of a unit, sections, routines and the
  // statement parts of programs and units.
  void ReadFile() {
    Section section = Section::None;
    for (;;) {
      const Token token = Take();
      switch (token.keyword) {
        case Keyword::Program:
        case Keyword::Library:
          if (Peek().IsIdentifier()) Declare(Take(), DeclarationKind::Name);
          SkipPastSemicolon();
          section = Section::None;
          break;
        case Keyword::Unit:
          out_.isUnit = true;
          ReadUnitName();
          SkipPastSemicolon();
          section = Section::None;
          break;
        case Keyword::Uses:
          ReadUses(token);
          section = Section::None;
          break;
        case Keyword::Exports:
          SkipPastSemicolon();
          section = Section::None;
          break;
        case Keyword::Interface:
          inInterface_ = true;
          section = Section::None;
          break;
        case Keyword::Implementation:
          if (out_.interfaceEnd == kEndOfFile) out_.interfaceEnd = token.offset;
          inInterface_ = false;
          if (options_.interfaceOnly) return Finish(token.offset);
          section = Section::None;
          break;
        case Keyword::Const:
        case Keyword::Resourcestring:
          section = Section::Const;
          break;
        case Keyword::Type:
          section = Section::Type;
          break;
        case Keyword::Var:
        case Keyword::Threadvar:
          section = Section::Var;
          break;
        case Keyword::Label:
          section = Section::Label;
          break;
        case Keyword::Procedure:
        case Keyword::Function:
        case Keyword::Constructor:
        case Keyword::Destructor:
        case Keyword::Operator:
          ReadRoutine(token, inInterface_);
          section = Section::None;
          break;
        case Keyword::Begin:
        case Keyword::Initialization:
        case Keyword::Finalization:
          ReadStatements();
          section = Section::None;
          break;
        case Keyword::Asm:
          SkipAsm();
          section = Section::None;
          break;
        default:
          if (token.kind == TokenKind::End) return Finish(token.offset);
          if (section != Section::None && token.IsIdentifier()) {
            ReadEntry(section, token);
          } else if (token.Is('[')) {
            SkipBrackets();
          }
          break;
      }
    }
  }

 private:
  // The next token, made by `make` where next_ stands: an assignment would copy a token just
  // written field by field, and wait for those writes to land.
  template <typename Make>
  void AdvanceWith(const Make& make) {
    static_assert(std::is_trivially_destructible_v<Token>);
    ::new (static_cast<void*>(&next_)) Token(make());
  }
  void Advance() {
    AdvanceWith([this] { return lexer_.Next(); });
  }

  const Token& Peek() const { return next_; }
  Token Take() {
    Token taken = next_;
    taken_ = taken.end;
    takenKeyword_ = taken.keyword;
    Advance();
    return taken;
  }

  void Finish(SourceOffset end) {
    CloseRegion(regionStack_.size() > 1 ? regionStack_[1] : kNoIndex, end);
  }

  std::optional<OpenedSource> OpenInclude(std::string_view name, std::uint32_t includer,
                                          SourceOffset at) {
    std::optional<IncludedFile> found = (*options_.includes)(name, out_.sources[includer]);
    if (!found) return std::nullopt;
    const auto index = static_cast<std::uint32_t>(out_.sources.size());
    out_.sources.push_back(std::move(found->path));
    out_.sourceKeys.push_back(found->key);
    // The lexer reads a directive one token ahead: a unit's part may begin with the token just
    // taken, which the parser has not yet seen.
    const bool inInterface = takenKeyword_ == Keyword::Interface ||
                             (inInterface_ && takenKeyword_ != Keyword::Implementation);
    if (includer == 0) out_.includes.push_back({at, std::move(found->key), inInterface});
    return OpenedSource{std::move(found->read), index};
  }

  // --- Scopes -------------------------------------------------------------------------------

  std::uint32_t Current() const { return regionStack_.back(); }

  // Opens a region inside the current one; kNoIndex (and nothing opened) past the nesting bound.
  std::uint32_t OpenRegion(RegionKind kind, SourceOffset begin) {
    if (regionStack_.size() > kDeepestNesting) return kNoIndex;
    const std::uint32_t parent = Current();
    const auto index = static_cast<std::uint32_t>(out_.regions.size());
    ScopeRegion& region = out_.regions.emplace_back();
    region.begin = std::max(begin, out_.regions[parent].begin);
    region.parent = parent;
    region.depth = out_.regions[parent].depth + 1;
    region.kind = kind;
    regionStack_.push_back(index);
    innerEnd_.push_back(0);
    return index;
  }

  // Closes `region` at `end`, and every region still open inside it; a region never ends
  // before one it holds.
  void CloseRegion(std::uint32_t region, SourceOffset end) {
    if (region == kNoIndex || std::ranges::find(regionStack_, region) == regionStack_.end()) {
      return;
    }
    for (;;) {
      const std::uint32_t closing = regionStack_.back();
      regionStack_.pop_back();
      ScopeRegion& closed = out_.regions[closing];
      closed.end = std::max({end, closed.begin, innerEnd_.back()});
      innerEnd_.pop_back();
      innerEnd_.back() = std::max(innerEnd_.back(), closed.end);
      if (closing == region) return;
    }
  }

  NameLetters AddLetters(std::string_view text) {
    if (out_.letters.size() + text.size() > kNoIndex) return {};
    const NameLetters letters{static_cast<std::uint32_t>(out_.letters.size()),
                              static_cast<std::uint32_t>(text.size())};
    out_.letters += text;
    return letters;
  }

  std::uint32_t Declare(std::string_view text, SourceOffset at, std::uint32_t source,
                        std::uint32_t line, SourceOffset sourceAt, DeclarationKind kind,
                        std::uint32_t owner, std::uint32_t region) {
    if (text.empty() || text.size() > kLongestDeclaredName) return kNoIndex;
    const NameLetters letters = AddLetters(text);
    if (letters.size == 0) return kNoIndex;
    Declaration& declared = out_.declarations.emplace_back();
    declared.name = letters;
    declared.at = at;
    declared.region = region;
    declared.source = source;
    declared.line = line;
    declared.owner = owner;
    declared.kind = kind;
    declared.exported =
        kind == DeclarationKind::Unit || (inInterface_ && out_.regions[region].depth == 0);
    const auto index = static_cast<std::uint32_t>(out_.declarations.size() - 1);
    if (source != 0) out_.includedPlaces.push_back({source, sourceAt, index});
    return index;
  }

  std::uint32_t Declare(const Token& name, DeclarationKind kind, std::uint32_t owner = kNoIndex,
                        std::uint32_t region = kNoIndex) {
    if (!name.IsIdentifier()) return kNoIndex;
    return Declare(name.text, name.offset, name.source, name.line, name.sourceOffset, kind, owner,
                   region == kNoIndex ? Current() : region);
  }

  std::uint32_t Declare(const HeldName& name, DeclarationKind kind, std::uint32_t owner,
                        std::uint32_t region) {
    if (!name.valid) return kNoIndex;
    return Declare(name.text, name.at, name.source, name.line, name.sourceAt, kind, owner, region);
  }

  // A new type, or the one that an earlier (forward) declaration of the same name in the same
  // region made.
  std::uint32_t TypeNamed(const HeldName& name) {
    const std::string key = std::to_string(Current()) + ':' + Capitals(name.text);
    const auto [found, added] =
        typeNames_.try_emplace(key, static_cast<std::uint32_t>(out_.types.size()));
    if (added) {
      out_.types.push_back({AddLetters(name.text), {}});
      typeOfName_.try_emplace(Capitals(name.text), found->second);
    }
    return found->second;
  }

  std::uint32_t AnonymousType() {
    out_.types.push_back({});
    return static_cast<std::uint32_t>(out_.types.size() - 1);
  }

  // --- Lists and skipping ---------------------------------------------------------------------

  // An asm block's body after its "asm" (the token after it already read), up to and with its
  // "end"; returns the place after that "end".
  SourceOffset SkipAsm() {
    if (Peek().keyword == Keyword::End || Peek().kind == TokenKind::End) return Take().end;
    const Token end = lexer_.SkipAsmBody();
    taken_ = end.end;
    Advance();
    return end.end;
  }

  void SkipPastSemicolon() {
    while (Peek().kind != TokenKind::End && !StartsSection(Peek().keyword)) {
      if (Take().Is(';')) return;
    }
  }

  // After a "[": up to and with its "]" (attributes, a GUID), stopping where a section begins.
  void SkipBrackets() {
    int depth = 1;
    while (Peek().kind != TokenKind::End && !Peek().Is(';') && !StartsSection(Peek().keyword)) {
      const Token taken = Take();
      if (taken.Is('[')) ++depth;
      if (taken.Is(']') && --depth == 0) return;
    }
  }

  // A constant's value, up to the ";" that ends it (record and array constants hold ";" inside
  // parentheses).
  void SkipValue() {
    int parentheses = 0;
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End || token.keyword == Keyword::End ||
          StartsSection(token.keyword) || (parentheses == 0 && (token.Is(';') || token.Is(')')))) {
        return;
      }
      if (token.Is('(') || token.Is('[')) ++parentheses;
      if ((token.Is(')') || token.Is(']')) && parentheses > 0) --parentheses;
      // Up to its end only brackets, ";" and the words that end it matter: a table of many
      // thousand numbers is passed over without a token for each.
      taken_ = token.end;
      takenKeyword_ = token.keyword;
      AdvanceWith([this] { return lexer_.NextInValue(kValueEnds); });
    }
  }

  // The names after the first of a list: ", b, c".
  void ReadMoreNames(DeclarationKind kind, std::uint32_t owner) {
    while (Peek().Is(',')) {
      Take();
      if (Peek().IsIdentifier()) Declare(Take(), kind, owner);
    }
  }

  // After a "<" of generic parameters: each parameter is declared in `region`; constraints
  // (after a ":") declare nothing. Up to and with the ">".
  void ReadGenericParameters(std::uint32_t region) {
    bool constraint = false;
    // "constructor" is a constraint there ("<T: class, constructor>").
    while (Peek().kind != TokenKind::End && !Peek().Is('=') && !Peek().Is('(') && !Peek().Is(')') &&
           !(StartsSection(Peek().keyword) && Peek().keyword != Keyword::Constructor)) {
      const Token taken = Take();
      if (taken.Is('>')) return;
      if (taken.Is(':') || taken.Is(';')) {
        constraint = taken.Is(':');
      } else if (!constraint && taken.IsIdentifier() &&
                 (Peek().Is(',') || Peek().Is('>') || Peek().Is(':') || Peek().Is(';'))) {
        Declare(taken, DeclarationKind::Name, kNoIndex, region == kNoIndex ? Current() : region);
      }
    }
  }

  // --- Units ------------------------------------------------------------------------------------

  void ReadUnitName() {
    std::string dotted;
    while (Peek().IsIdentifier()) {
      const Token part = Take();
      Declare(part, DeclarationKind::Unit);
      if (!dotted.empty()) dotted += '.';
      dotted += part.text;
      if (!Peek().Is('.')) break;
      Take();
    }
    out_.unitName = AddLetters(dotted);
  }

  void ReadUses(const Token& uses) {
    for (;;) {
      if (!Peek().IsIdentifier()) break;
      std::string dotted(Take().text);
      while (Peek().Is('.')) {
        Take();
        if (!Peek().IsIdentifier()) break;
        dotted += '.';
        dotted += Take().text;
      }
      NameLetters path;
      if (Peek().keyword == Keyword::In) {
        Take();
        if (Peek().kind == TokenKind::String) path = AddLetters(Take().text);
      }
      out_.uses.push_back({AddLetters(dotted), path, uses.offset});
      if (!Peek().Is(',')) break;
      Take();
    }
    if (Peek().Is(';')) Take();
  }

  // --- Sections --------------------------------------------------------------------------------

  // One entry of a section, from its first name; what follows its end goes back to the caller.
  void ReadEntry(Section section, const Token& first) {
    switch (section) {
      case Section::Const:
        if (!Peek().Is(':') && !Peek().Is('=')) return;
        Declare(first, DeclarationKind::Name);
        if (Peek().Is(':')) {
          Take();
          ReadType(true);
        }
        if (Peek().Is('=')) {
          Take();
          SkipValue();
        }
        return;
      case Section::Type:
        if (first.IsWord("generic") && Peek().IsIdentifier()) {
          ReadTypeEntry(Take(), kNoIndex);
        } else if (Peek().Is('=') || Peek().Is('<')) {
          ReadTypeEntry(first, kNoIndex);
        }
        return;
      case Section::Var:
        // Free Pascal's modifiers after a variable: "cvar;", "external name 'x';".
        if (Peek().Is(';') || Peek().kind == TokenKind::String || Peek().IsWord("name")) {
          return SkipPastSemicolon();
        }
        Declare(first, DeclarationKind::Name);
        ReadMoreNames(DeclarationKind::Name, kNoIndex);
        if (Peek().Is(':')) {
          Take();
          ReadType(true);
        }
        if (Peek().Is('=')) {
          Take();
          SkipValue();
        }
        return;
      case Section::Label:  // the names after a comma come back as entries of their own
        Declare(first, DeclarationKind::Name);
        return;
      case Section::None:
        return;
    }
  }

  // A type's entry from its name: its generic parameters and its definition. In a class's type
  // section (`owner`), the name is a member of the class too.
  void ReadTypeEntry(const Token& first, std::uint32_t owner) {
    const HeldName name = Hold(first);
    std::uint32_t type = kNoIndex;
    if (name.valid) {
      type = TypeNamed(name);
      const std::uint32_t declared =
          Declare(name, owner == kNoIndex ? DeclarationKind::Name : DeclarationKind::Member, owner,
                  Current());
      if (declared != kNoIndex) out_.declarations[declared].type = type;
    }
    if (Peek().Is('<')) {
      Take();
      ReadGenericParameters(kNoIndex);
    }
    if (!name.valid) return;
    if (Peek().Is('=')) {
      Take();
      ReadType(false, type);
    }
  }

  // --- Types ------------------------------------------------------------------------------------

  // A type, up to the ";", ")", "]", "end", ":=" (or "=" with `beforeValue`) that follows it:
  // enumerations, records, objects, classes, interfaces and procedural types declare names. The
  // first structure of the definition is `definedType`, the type its entry names.
  void ReadType(bool beforeValue, std::uint32_t definedType = kNoIndex) {
    ++nesting_;
    const bool structured = nesting_ < kDeepestNesting;
    int brackets = 0;
    bool typeStart = true;
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End) break;
      if (brackets == 0) {
        if (token.Is(';') || token.Is(')') || token.Is(']') || token.keyword == Keyword::End ||
            token.keyword == Keyword::Do || token.keyword == Keyword::In) {
          break;
        }
        if (token.kind == TokenKind::Symbol && token.text == ":=") break;
        if (beforeValue && token.Is('=')) break;
        if (StartsSection(token.keyword) && !(typeStart && StartsType(token.keyword))) break;
      }
      const Token taken = Take();
      bool keepsStart = taken.keyword == Keyword::Of || taken.keyword == Keyword::Packed ||
                        taken.keyword == Keyword::To || taken.IsWord("bitpacked") ||
                        taken.IsWord("specialize");
      if (structured && typeStart && taken.Is('(')) {
        ReadEnumeration();
      } else if (structured && typeStart &&
                 (taken.keyword == Keyword::Procedure || taken.keyword == Keyword::Function)) {
        ReadProceduralType(taken);
      } else if (structured && IsStructure(taken.keyword)) {
        ReadStructure(taken, typeStart ? definedType : kNoIndex);
      } else if (typeStart && taken.keyword == Keyword::Type) {
        if (Peek().IsWord("helper")) {
          ReadStructure(taken, definedType);
        } else {
          keepsStart = true;  // "type Integer": a distinct type
        }
      } else if (taken.Is('(') || taken.Is('[')) {
        ++brackets;
      } else if ((taken.Is(')') || taken.Is(']')) && brackets > 0) {
        --brackets;
      }
      if (taken.keyword != Keyword::Packed && !taken.IsWord("bitpacked")) {
        definedType = kNoIndex;
      }
      typeStart = keepsStart;
    }
    --nesting_;
  }

  // The members of an enumerated type, after its "(": each name before a "," or the ")"; the
  // values given with "=" declare nothing.
  void ReadEnumeration() {
    bool expectName = true;
    int parentheses = 0;
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End || (parentheses == 0 && token.Is(';')) ||
          StartsSection(token.keyword)) {
        return;
      }
      const Token taken = Take();
      if (taken.Is('(')) {
        ++parentheses;
      } else if (taken.Is(')')) {
        if (parentheses-- == 0) return;
      } else if (taken.Is(',') && parentheses == 0) {
        expectName = true;
        continue;
      } else if (expectName && parentheses == 0) {
        Declare(taken, DeclarationKind::Name);
      }
      expectName = false;
    }
  }

  // A procedural type after its "procedure" or "function": its parameters, in a region of their
  // own; the result and "of object" are read on as the type.
  void ReadProceduralType(const Token& keyword) {
    const std::uint32_t region = OpenRegion(RegionKind::Routine, keyword.offset);
    if (Peek().Is('(')) {
      Take();
      ReadParameters(region, kNoIndex, ')');
    }
    CloseRegion(region, taken_);
  }

  // A record, object, class, interface or helper after its keyword, up to and with its "end"
  // (nothing more for a forward declaration or a class reference).
  void ReadStructure(const Token& keyword, std::uint32_t type) {
    if (type == kNoIndex) type = AnonymousType();
    const Keyword kind = keyword.keyword;
    bool helper = false;
    if ((kind == Keyword::Class || kind == Keyword::Record || kind == Keyword::Type) &&
        Peek().IsWord("helper")) {
      Take();
      helper = true;
    }
    if ((kind == Keyword::Class || kind == Keyword::Object) &&
        (Peek().IsWord("abstract") || Peek().IsWord("sealed"))) {
      Take();
    }
    if (kind == Keyword::Class && Peek().keyword == Keyword::Of) return;
    if (Peek().Is('(')) {
      Take();
      if (Peek().IsIdentifier()) out_.types[type].ancestor = AddLetters(Take().text);
      while (Peek().kind != TokenKind::End && !Peek().Is(';') && !StartsSection(Peek().keyword) &&
             !Take().Is(')')) {
      }
    }
    if (helper && Peek().kind == TokenKind::Word && EqualIgnoringCase(Peek().text, "for")) {
      Take();
      while (Peek().IsIdentifier() || Peek().Is('.'))
        Take();
    }
    if (kind != Keyword::Record && kind != Keyword::Type && Peek().Is(';')) return;
    if (Peek().Is('[')) {  // an interface's GUID
      Take();
      SkipBrackets();
    }
    ReadMembers(type, false);
  }

  // The members of a structured type up to and with its "end"; with `parenthesised`, one
  // variant's fields up to and with ")".
  void ReadMembers(std::uint32_t type, bool parenthesised) {
    ++nesting_;
    enum class Part { Fields, Constants, Types } part = Part::Fields;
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
        ReadVariantPart(type);
        continue;
      }
      if (token.Is('[')) {  // attributes
        Take();
        SkipBrackets();
        continue;
      }
      switch (token.keyword) {
        case Keyword::Class:  // class var, class procedure...
          Take();
          continue;
        case Keyword::Var:
        case Keyword::Threadvar:
          Take();
          part = Part::Fields;
          continue;
        case Keyword::Const:
        case Keyword::Resourcestring:
          Take();
          part = Part::Constants;
          continue;
        case Keyword::Type:
          Take();
          part = Part::Types;
          continue;
        case Keyword::Procedure:
        case Keyword::Function:
        case Keyword::Constructor:
        case Keyword::Destructor:
        case Keyword::Operator:
          ReadMethodHeading(Take(), type);
          part = Part::Fields;
          continue;
        case Keyword::Property:
          Take();
          ReadProperty(type);
          part = Part::Fields;
          continue;
        default:
          break;
      }
      if (StartsSection(token.keyword)) break;
      const Token taken = Take();
      if (!taken.IsIdentifier()) continue;
      if (taken.IsWord("operator") && Peek().IsIdentifier()) {  // Delphi: "class operator Add"
        ReadMethodHeading(taken, type);
        part = Part::Fields;
        continue;
      }
      if (IsVisibility(taken) && !Peek().Is(':') && !Peek().Is(',') && !Peek().Is('=')) {
        if (IsVisibility(Peek())) Take();  // strict private
        part = Part::Fields;
        continue;
      }
      switch (part) {
        case Part::Fields:
          // A word that no ":" or "," follows belongs to a directive (virtual; message X;).
          if (!Peek().Is(':') && !Peek().Is(',')) continue;
          Declare(taken, DeclarationKind::Member, type);
          ReadMoreNames(DeclarationKind::Member, type);
          if (Peek().Is(':')) {
            Take();
            ReadType(true);
            if (Peek().Is('=')) {
              Take();
              SkipValue();
            }
          }
          break;
        case Part::Constants:
          if (!Peek().Is(':') && !Peek().Is('=')) continue;
          Declare(taken, DeclarationKind::Member, type);
          if (Peek().Is(':')) {
            Take();
            ReadType(true);
          }
          if (Peek().Is('=')) {
            Take();
            SkipValue();
          }
          break;
        case Part::Types:
          if (Peek().Is('=') || Peek().Is('<')) ReadTypeEntry(taken, type);
          break;
      }
    }
    --nesting_;
  }

  // A record's variant part after "case": the tag field when it is named ("case Kind: TKind
  // of"; in "case TKind of" the name is a type), then each variant's "labels: (fields)".
  void ReadVariantPart(std::uint32_t type) {
    if (Peek().IsIdentifier()) {
      const Token tag = Take();
      if (Peek().Is(':')) Declare(tag, DeclarationKind::Member, type);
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
        ReadMembers(type, true);
      } else if (taken.Is('(')) {
        ++parentheses;
      } else if (taken.Is(')')) {
        --parentheses;
      }
      afterColon = taken.Is(':');
    }
  }

  // A method's heading inside a type, after its keyword: its name is a member, its parameters
  // are in a region of their own.
  void ReadMethodHeading(const Token& keyword, std::uint32_t type) {
    const std::uint32_t region = OpenRegion(RegionKind::Routine, keyword.offset);
    HeldName name;
    if (Peek().IsIdentifier()) {
      name = Hold(Take());
    } else if (keyword.keyword == Keyword::Operator && !Peek().Is('(')) {
      Take();  // "operator +": no name
    }
    if (Peek().Is('.')) {  // "procedure IFoo.Bar = Baz;": a method resolution clause
      SkipPastSemicolon();
      return CloseRegion(region, taken_);
    }
    const std::uint32_t parent = region == kNoIndex ? Current() : out_.regions[region].parent;
    Declare(name, DeclarationKind::Member, type, parent);
    if (Peek().Is('<')) {
      Take();
      ReadGenericParameters(region);
    }
    Heading heading{type, parent, 0, 0};
    heading.firstParameter = static_cast<std::uint32_t>(out_.declarations.size());
    ReadSignature(region, keyword, kNoIndex);
    heading.endParameter = static_cast<std::uint32_t>(out_.declarations.size());
    if (Peek().Is(';')) Take();
    CloseRegion(region, taken_);
    if (name.valid) KeepHeading(heading, name.text);
  }

  // A property after "property": its name is a member, its index parameters are in a region of
  // their own; the rest up to its ";" declares nothing.
  void ReadProperty(std::uint32_t type) {
    if (Peek().IsIdentifier()) {
      const Token name = Take();
      Declare(name, DeclarationKind::Member, type);
      if (Peek().Is('[')) {
        Take();
        const std::uint32_t region = OpenRegion(RegionKind::Routine, name.offset);
        ReadParameters(region, kNoIndex, ']');
        CloseRegion(region, taken_);
      }
    }
    int brackets = 0;
    while (Peek().kind != TokenKind::End && Peek().keyword != Keyword::End &&
           !StartsSection(Peek().keyword)) {
      const Token taken = Take();
      if (taken.Is('[') || taken.Is('(')) ++brackets;
      if ((taken.Is(']') || taken.Is(')')) && brackets > 0) --brackets;
      if (taken.Is(';') && brackets == 0) return;
    }
  }

  // --- Routines --------------------------------------------------------------------------------

  // A parameter list after its opener, up to and with `closer`; a parameter that `earlier` (the
  // heading that this one repeats) declares takes its spelling and place.
  void ReadParameters(std::uint32_t region, std::uint32_t earlier, char closer) {
    if (region == kNoIndex) region = Current();
    for (;;) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End) return;
      if (StartsSection(token.keyword) && token.keyword != Keyword::Var &&
          token.keyword != Keyword::Const) {
        return;
      }
      const Token taken = Take();
      if (taken.Is(closer)) return;
      if (taken.Is('[')) {
        SkipBrackets();
      } else if (taken.Is(':')) {
        ReadType(true);
        if (Peek().Is('=')) SkipValue();                            // a default value
      } else if (taken.IsIdentifier() && !Peek().IsIdentifier()) {  // else a modifier: constref
        DeclareParameter(taken, region, earlier);
      }
    }
  }

  // A declaration in `region` that repeats declaration `earlier`, with its spelling and place.
  void Repeat(std::uint32_t earlier, std::uint32_t region) {
    Declaration repeated = out_.declarations[earlier];
    repeated.region = region;
    repeated.exported = false;
    if (repeated.repeats == kNoIndex) repeated.repeats = earlier;
    out_.declarations.push_back(repeated);
  }

  void DeclareParameter(const Token& name, std::uint32_t region, std::uint32_t earlier) {
    if (earlier != kNoIndex) {
      const Heading& heading = headings_[earlier];
      for (std::uint32_t i = heading.firstParameter; i < heading.endParameter; ++i) {
        const Declaration& before = out_.declarations[i];
        if (EqualIgnoringCase(out_.NameOf(before), name.text) &&
            before.kind == DeclarationKind::Name) {
          return Repeat(i, region);
        }
      }
    }
    Declare(name, DeclarationKind::Name, kNoIndex, region);
  }

  // What follows a routine's name: its parameters, an operator's result name, its result type.
  void ReadSignature(std::uint32_t region, const Token& keyword, std::uint32_t earlier) {
    if (Peek().Is('(')) {
      Take();
      ReadParameters(region, earlier, ')');
    }
    if (keyword.keyword == Keyword::Operator && Peek().IsIdentifier()) {
      const Token result = Take();  // Free Pascal's "operator + (a, b: T) r: T"
      if (Peek().Is(':')) Declare(result, DeclarationKind::Name, kNoIndex, region);
    }
    if (Peek().Is(':')) {
      Take();
      int brackets = 0;
      while (Peek().kind != TokenKind::End && !StartsSection(Peek().keyword) &&
             !(brackets == 0 && (Peek().Is(';') || Peek().Is('=')))) {
        const Token taken = Take();
        if (taken.Is('(') || taken.Is('[') || taken.Is('<')) ++brackets;
        if ((taken.Is(')') || taken.Is(']') || taken.Is('>')) && brackets > 0) --brackets;
      }
    }
  }

  static std::string HeadingKey(std::uint32_t owner, std::uint32_t parent, std::string_view name) {
    return std::to_string(owner) + ':' + std::to_string(parent) + ':' + Capitals(name);
  }

  // Keeps a heading without a body, for a later body that repeats it; the first of a name wins.
  void KeepHeading(Heading heading, std::string_view name) {
    const std::string key =
        HeadingKey(heading.owner, heading.owner == kNoIndex ? heading.parent : 0, name);
    if (headingOfKey_.try_emplace(key, static_cast<std::uint32_t>(headings_.size())).second) {
      headings_.push_back(heading);
    }
  }

  // The heading without a body in region `parent` that a routine named `name` (of type
  // `qualifier`, for a method's body) repeats: an index into headings_, kNoIndex for none.
  std::uint32_t EarlierHeading(const HeldName& name, const HeldName& qualifier,
                               std::uint32_t parent) const {
    if (!name.valid) return kNoIndex;
    std::uint32_t owner = kNoIndex;
    if (qualifier.valid) {
      const auto type = typeOfName_.find(Capitals(qualifier.text));
      if (type == typeOfName_.end()) return kNoIndex;
      owner = type->second;
    }
    const auto found =
        headingOfKey_.find(HeadingKey(owner, owner == kNoIndex ? parent : 0, name.text));
    return found == headingOfKey_.end() ? kNoIndex : found->second;
  }

  // A routine after its keyword: the heading, and its declarations and body unless it has none
  // (`bodiless` in an interface part; a forward or external declaration; Turbo Pascal's inline
  // code). Its name is declared where it stands unless it is a method's ("T.M": a use); its
  // parameters and locals in its own region.
  void ReadRoutine(const Token& keyword, bool bodiless) {
    const std::uint32_t parent = Current();
    const std::uint32_t region = OpenRegion(RegionKind::Routine, keyword.offset);
    HeldName name, qualifier;
    if (Peek().IsIdentifier()) {
      name = Hold(Take());
      for (;;) {
        if (Peek().Is('<')) {
          Take();
          ReadGenericParameters(region);
        }
        if (!Peek().Is('.')) break;
        Take();
        qualifier = std::move(name);
        name = Peek().IsIdentifier() ? Hold(Take()) : HeldName{};
      }
    } else if (keyword.keyword == Keyword::Operator && !Peek().Is('(')) {
      Take();  // "operator +", "operator :=": no name
    }
    const bool named = keyword.keyword != Keyword::Operator;
    const std::uint32_t earlier = named ? EarlierHeading(name, qualifier, parent) : kNoIndex;
    Heading heading{kNoIndex, parent, 0, 0};
    if (named && !qualifier.valid) {
      // The body of a routine whose heading came earlier repeats that heading's name.
      if (earlier != kNoIndex && headings_[earlier].name != kNoIndex) {
        Repeat(headings_[earlier].name, parent);
      } else {
        heading.name = Declare(name, DeclarationKind::Name, kNoIndex, parent);
      }
    }
    if (qualifier.valid && region != kNoIndex) {
      out_.regions[region].selfType = AddLetters(qualifier.text);
    }
    heading.firstParameter = static_cast<std::uint32_t>(out_.declarations.size());
    ReadSignature(region, keyword, earlier);
    heading.endParameter = static_cast<std::uint32_t>(out_.declarations.size());
    if (Peek().Is(';')) Take();
    bodiless = ReadDirectives() || bodiless;
    if (bodiless) {
      CloseRegion(region, taken_);
      if (named && name.valid && !qualifier.valid) KeepHeading(heading, name.text);
      return;
    }
    ReadBlock(region);
  }

  // The directives after a routine's heading, each up to its ";"; true when one says the
  // routine has no body here (forward, external, Turbo Pascal's inline code).
  bool ReadDirectives() {
    bool bodiless = false;
    for (;;) {
      const Token& token = Peek();
      if (token.Is('[')) {
        Take();
        SkipBrackets();
        if (Peek().Is(';')) Take();
        continue;
      }
      const bool reservedDirective = token.IsWord("forward") || token.IsWord("external") ||
                                     token.IsWord("interrupt") || token.IsWord("virtual");
      if (!token.IsIdentifier() && !reservedDirective && token.keyword != Keyword::Inline) {
        return bodiless;
      }
      const Token directive = Take();
      if (directive.IsWord("forward") || directive.IsWord("external")) bodiless = true;
      if (directive.keyword == Keyword::Inline && Peek().Is('(')) bodiless = true;
      SkipPastSemicolon();
    }
  }

  // A routine's declaration part and body after its heading, up to and with the "end" of its
  // body, where `region` closes. What cannot stand in a declaration part ends it early.
  void ReadBlock(std::uint32_t region) {
    ++nesting_;
    Section section = Section::None;
    for (;;) {
      const Token& token = Peek();
      switch (token.keyword) {
        case Keyword::Const:
        case Keyword::Resourcestring:
          Take();
          section = Section::Const;
          continue;
        case Keyword::Type:
          Take();
          section = Section::Type;
          continue;
        case Keyword::Var:
        case Keyword::Threadvar:
          Take();
          section = Section::Var;
          continue;
        case Keyword::Label:
          Take();
          section = Section::Label;
          continue;
        case Keyword::Procedure:
        case Keyword::Function:
        case Keyword::Constructor:
        case Keyword::Destructor:
        case Keyword::Operator:
          // Too deep, a routine is read as a heading alone: its parameters are still declared.
          ReadRoutine(Take(), nesting_ >= kDeepestNesting);
          section = Section::None;
          continue;
        case Keyword::Begin: {
          Take();
          const SourceOffset end = ReadStatements();
          CloseRegion(region, end);
          --nesting_;
          return;
        }
        case Keyword::Asm: {
          Take();
          CloseRegion(region, SkipAsm());
          --nesting_;
          return;
        }
        case Keyword::Exports:
          Take();
          SkipPastSemicolon();
          continue;
        case Keyword::Implementation:
        case Keyword::Initialization:
        case Keyword::Finalization:
        case Keyword::Unit:
        case Keyword::Program:
        case Keyword::Library:
        case Keyword::Uses:
        case Keyword::Interface:
        case Keyword::End:
          CloseRegion(region, taken_);
          --nesting_;
          return;
        default:
          break;
      }
      if (token.kind == TokenKind::End) {
        CloseRegion(region, taken_);
        --nesting_;
        return;
      }
      const Token taken = Take();
      if (section != Section::None && taken.IsIdentifier()) {
        ReadEntry(section, taken);
      } else if (taken.Is('[')) {
        SkipBrackets();
      }
    }
  }

  // --- Statements ------------------------------------------------------------------------------

  // A region that the statements opened, and how it closes: at the end of the block it was
  // opened in, or also at the ";" that ends its statement there.
  struct OpenStatementRegion {
    std::uint32_t region;
    int depth;
    bool closesAtSemicolon;
  };

  // A statement part after its "begin" (or "initialization"), up to and with the "end" that
  // closes it; returns the place after that "end". Only its blocks, `with` bodies, exception
  // handlers and (in Delphi) inline declarations and anonymous methods matter here.
  SourceOffset ReadStatements() {
    std::vector<OpenStatementRegion> open;
    int depth = 1;
    std::optional<Token> pending = next_;  // the token after "begin" is already read
    const auto closeWhere = [&](const auto& closes, SourceOffset end) {
      while (!open.empty() && closes(open.back())) {
        CloseRegion(open.back().region, end);
        open.pop_back();
      }
    };
    for (;;) {
      Token token;
      if (pending) {
        token = *pending;
        pending.reset();
        const bool isEvent =
            token.kind == TokenKind::End || token.Is(';') ||
            (token.keyword != Keyword::None && (statementEvents_ & Bit(token.keyword)) != 0);
        if (!isEvent) continue;
      } else {
        const bool semicolons = std::ranges::any_of(open, [depth](const OpenStatementRegion& r) {
          return r.closesAtSemicolon && r.depth == depth;
        });
        token = lexer_.NextEvent(statementEvents_, semicolons);
      }
      taken_ = token.end;
      if (token.kind == TokenKind::End) {
        closeWhere([](const OpenStatementRegion&) { return true; }, token.offset);
        next_ = token;
        return token.offset;
      }
      if (token.Is(';')) {
        closeWhere(
            [depth](const OpenStatementRegion& r) {
              return r.closesAtSemicolon && r.depth == depth;
            },
            token.offset);
        continue;
      }
      switch (token.keyword) {
        case Keyword::Begin:
        case Keyword::Case:
        case Keyword::Try:
          ++depth;
          break;
        case Keyword::Asm:
          taken_ = lexer_.SkipAsmBody().end;
          break;
        case Keyword::End:
          closeWhere([depth](const OpenStatementRegion& r) { return r.depth >= depth; }, token.end);
          if (--depth == 0) {
            Advance();
            return token.end;
          }
          break;
        case Keyword::With:
        case Keyword::On:
          Advance();
          ReadStatementHead(token, depth, open);
          pending = next_;
          break;
        case Keyword::Var:
        case Keyword::Const:
          Advance();
          ReadInlineDeclarations(token, depth, open);
          pending = next_;
          break;
        case Keyword::Procedure:
        case Keyword::Function:
          Advance();
          if (nesting_ < kDeepestNesting) ReadAnonymousMethod(token);
          pending = next_;
          break;
        default:
          break;
      }
    }
  }

  // A `with` statement's expression or an exception handler's "E: T", up to its "do", after
  // which a region opens for the statement: the handler's variable is declared there.
  void ReadStatementHead(const Token& keyword, int depth, std::vector<OpenStatementRegion>& open) {
    std::uint32_t region = kNoIndex;
    if (keyword.keyword == Keyword::On && Peek().IsIdentifier()) {
      const Token name = Take();
      if (Peek().Is(':')) {
        region = OpenRegion(RegionKind::Block, name.offset);
        Declare(name, DeclarationKind::Name);
      }
    }
    int parentheses = 0;
    for (int tokens = 0; tokens < kLongestStatementHead; ++tokens) {
      const Token& token = Peek();
      if (token.kind == TokenKind::End || token.Is(';') || token.keyword == Keyword::End ||
          token.keyword == Keyword::Begin || StartsSection(token.keyword)) {
        break;
      }
      const Token taken = Take();
      if (taken.Is('(') || taken.Is('[')) ++parentheses;
      if ((taken.Is(')') || taken.Is(']')) && parentheses > 0) --parentheses;
      if (parentheses == 0 && taken.keyword == Keyword::Do) {
        if (region == kNoIndex && keyword.keyword == Keyword::With) {
          region = OpenRegion(RegionKind::With, taken.end);
        }
        if (region != kNoIndex) open.push_back({region, depth, true});
        return;
      }
    }
    CloseRegion(region, taken_);
  }

  // Delphi's inline declarations after "var" or "const" in a statement part: seen from here to
  // the end of the block.
  void ReadInlineDeclarations(const Token& keyword, int depth,
                              std::vector<OpenStatementRegion>& open) {
    if (!Peek().IsIdentifier()) return;
    const std::uint32_t region = OpenRegion(RegionKind::Block, keyword.offset);
    if (region == kNoIndex) return;
    open.push_back({region, depth, false});
    Declare(Take(), DeclarationKind::Name);
    ReadMoreNames(DeclarationKind::Name, kNoIndex);
    if (Peek().Is(':')) {
      Take();
      ReadType(true);
    }
  }

  // An anonymous method after its "procedure" or "function": its parameters, declarations and
  // body in a region of their own.
  void ReadAnonymousMethod(const Token& keyword) {
    if (!Peek().Is('(') && !Peek().Is(':') && Peek().keyword != Keyword::Begin &&
        Peek().keyword != Keyword::Var && Peek().keyword != Keyword::Const) {
      return;  // not an anonymous method: a type or broken text
    }
    const std::uint32_t region = OpenRegion(RegionKind::Routine, keyword.offset);
    ReadSignature(region, keyword, kNoIndex);
    ReadBlock(region);
  }

  Lexer& lexer_;
  const ReadingOptions& options_;
  FileScopes& out_;
  Token next_;
  // Where the last token taken ends: a region closes there, not at the next token, which may
  // stand outside the included file the region opened in.
  SourceOffset taken_ = 0;
  Keyword takenKeyword_ = Keyword::None;
  KeywordSet statementEvents_ = 0;
  std::vector<std::uint32_t> regionStack_;
  std::vector<SourceOffset> innerEnd_;  // for each open region, where the last it held ends
  std::vector<Heading> headings_;
  std::unordered_map<std::string, std::uint32_t> typeNames_;     // "region:NAME" -> type
  std::unordered_map<std::string, std::uint32_t> typeOfName_;    // "NAME" -> the first such type
  std::unordered_map<std::string, std::uint32_t> headingOfKey_;  // see HeadingKey
  int nesting_ = 0;
  bool inInterface_ = false;
};

// The tables a thread reads its sources into: they keep their room from one source to the next,
// and each source's scopes are a copy of just the size it needs.
struct ReadingRoom {
  FileScopes scopes;
  bool inUse = false;
};

FileScopes Read(Lexer& lexer, const ReadingOptions& options) {
  thread_local ReadingRoom room;
  if (room.inUse) {
    FileScopes scopes;
    Parser(lexer, options, scopes).ReadFile();
    scopes.BuildIndex();
    return scopes;
  }
  room.inUse = true;
  room.scopes.ClearKeepingRoom();
  try {
    Parser(lexer, options, room.scopes).ReadFile();
  } catch (...) {
    room.inUse = false;
    throw;
  }
  room.inUse = false;
  FileScopes scopes = room.scopes;
  scopes.BuildIndex();
  return scopes;
}

}  // namespace

FileScopes ReadScopes(std::string_view text, const ReadingOptions& options) {
  Lexer lexer(text, options.dialect, options.strides);
  return Read(lexer, options);
}

FileScopes ReadScopes(SourceReader read, const ReadingOptions& options) {
  Lexer lexer(std::move(read), options.dialect, options.strides);
  return Read(lexer, options);
}

bool IsReaderKeyword(std::string_view word) {
  return KeywordOf(word, WordSet::Turbo) != Keyword::None;
}

bool IsReservedForReader(std::string_view word, Dialect dialect) {
  switch (dialect) {
    case Dialect::Tp55:
    case Dialect::Tp7:
      return IsReaderKeyword(word);
    case Dialect::Fpc:
      return KeywordOf(word, WordSet::ObjectFreePascal) != Keyword::None;
    case Dialect::Delphi:
      return KeywordOf(word, WordSet::Delphi) != Keyword::None;
  }
  return false;
}

void ReadDeclarations(
    std::string_view source,
    const std::function<void(std::string_view name, std::size_t line)>& declared) {
  const FileScopes scopes = ReadScopes(source, ReadingOptions{});
  // A generic routine's parameters are read before its name is known to be declared.
  std::vector<const Declaration*> inOrder;
  for (const Declaration& declaration : scopes.declarations) {
    if (declaration.repeats == kNoIndex) inOrder.push_back(&declaration);
  }
  std::ranges::stable_sort(inOrder, {}, &Declaration::at);
  for (const Declaration* declaration : inOrder)
    declared(scopes.NameOf(*declaration), declaration->line);
}
