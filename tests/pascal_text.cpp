// This file implements the text generator over a fixed pseudo-random engine, whose output is the
// same on every platform (the distributions of the standard library are not, so none is used).
#include "pascal_text.h"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>
#include <vector>

#include "convert/case_rules.h"
#include "convert/word_tables.h"

namespace {

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : engine_(seed) {}

  // n must be positive; the engine's 64-bit output is reduced modulo n, so Below(3) yields 0, 1 or
  // 2.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

  // A word in one of the letter cases people write: as listed, lower, upper, alternating.
  std::string InSomeCase(std::string_view word) {
    std::string cased(word);
    // Styles 0 to 4 are as given, all upper, all lower, upper at even positions, and a coin per
    // letter; OneIn is only drawn for style 4. With style 3, "Begin" becomes "BeGiN".
    const std::size_t style = Below(5);
    for (std::size_t i = 0; i < cased.size(); ++i) {
      char& c = cased[i];
      const bool upper = style == 1 || (style == 3 && i % 2 == 0) || (style == 4 && OneIn(2));
      if (style == 0) continue;
      // Only ASCII letters change, by the 32 between the cases, and other bytes pass unchanged.
      if (upper && c >= 'a' && c <= 'z') c = char(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return cased;
  }

  std::string Identifier() {
    static constexpr std::array<std::string_view, 12> kUnknown = {
        "myVar", "Counter1", "x_y",     "Write_Ln", "i",          "j",
        "Total", "_tmp",     "Buffer2", "ReadIt",   "TextColour", "k9"};
    // One time in 40 the identifier is a run of 20 to 49 'q' characters instead of a listed name.
    if (OneIn(40)) return std::string(20 + Below(30), 'q');
    return InSomeCase(kUnknown[Below(kUnknown.size())]);
  }

  std::string Piece() {
    // Sixteen equally likely kinds: reserved words with a trailing space 3 times in 16, table
    // identifiers 3, own identifiers 2, and one each for numbers, operators, line ends, strings,
    // brace comments, star comments, blanks and a fixed byte sequence.
    switch (Below(16)) {
      case 0:
      case 1:
      case 2:
        return InSomeCase(ReservedTable[Below(ReservedTable.size())]) + " ";
      case 3:
      case 4:
      case 5:
        return InSomeCase(IdentTable[Below(IdentTable.size())]);
      case 6:
      case 7:
        return Identifier();
      case 8:
        return std::to_string(Below(100000)) + (OneIn(3) ? ".5" : "");
      case 9: {
        static constexpr std::array<std::string_view, 14> kOperators = {
            " := ", "; ", ", ", "(", ")", " + ", " - ", "*", "[", "]", ".", ": ", " = ", " <> "};
        return std::string(kOperators[Below(kOperators.size())]);
      }
      case 10:
        // LF one time in 4, CRLF otherwise, so both line ends occur.
        return OneIn(4) ? "\n" : "\r\n";
      case 11:
        // A closed string holding a doubled apostrophe, a brace and a star opener, none of which
        // ends it.
        return "'It''s " + InSomeCase("Begin") + " {not a (*comment ' + " + Identifier() + "'";
      case 12:
        // A brace comment holding an apostrophe and a star opener, closed by its brace.
        return "{ " + InSomeCase("WriteLn") + " 'quote (*in a comment " + Identifier() + " }";
      case 13:
        return StarComment();
      case 14:
        return OneIn(2) ? "  " : "\t";
      default:
        return "\x82t\xe9 ";
    }
  }

  // A (* *) comment: its words are converted, and the quotes and braces in it open nothing.
  std::string StarComment() {
    // Five shapes: words to convert, a quote and a brace inside, the (*) opener, an empty (**),
    // and extra stars at both ends before the closing parenthesis.
    switch (Below(5)) {
      case 0:
        return "(* " + InSomeCase("begin") + " " + InSomeCase("TextColor") + " *)";
      case 1:
        return "(* it's " + InSomeCase("Writeln") + " {" + Identifier() + " *)";
      case 2:  // the opener's star closes nothing
        return "(*) " + InSomeCase("End") + " ) ' *)";
      case 3:
        return "(**)";
      default:
        return "(*" + std::string(Below(3), '*') + " " + Identifier() + " } '" +
               std::string(1 + Below(2), '*') + ")";
    }
  }

  // What today's Pascal adds, and the code-only conversion reads.
  std::string TodayPiece() {
    // Cases 12 to 15 fall back to Piece, so a quarter of the draws give classic pieces.
    switch (Below(16)) {
      case 0:
        // A line comment carrying a quote, a brace and a star opener, ended by its own line end.
        return "// " + InSomeCase("Writeln") + " it's { (* " + Identifier() +
               (OneIn(2) ? "\n" : "\r\n");
      case 1:
        // A second opener inside a brace or star comment, with more text after the first closer.
        return OneIn(2) ? "{ a { " + InSomeCase("begin") + " } " + Identifier() + " }"
                        : "(* (* " + InSomeCase("end") + " *) " + Identifier() + " *)";
      case 2: {
        static constexpr std::array<std::string_view, 7> kModes = {
            "objfpc", "tp", "fpc", "delphi", "macpas", "OBJFPC", "nonsense"};
        // Mode directives with the key in any case, one or two spaces, one of seven names and an
        // optional space before the brace.
        return "{$" + InSomeCase("mode") + (OneIn(4) ? "  " : " ") +
               std::string(kModes[Below(kModes.size())]) + (OneIn(3) ? " }" : "}");
      }
      case 3:
        // An asm body that holds end in a brace comment, a line comment, two strings and, half the
        // time, labels, before the closing end and semicolon.
        return InSomeCase("asm") + " mov ax, " + Identifier() +
               " { end } // end\n db 'end', \"end\"" + (OneIn(2) ? " @end: jmp @@end " : " ") +
               InSomeCase("end") + ";";
      case 4: {
        static constexpr std::array<std::string_view, 6> kNumbers = {"$FF",   "$dec", "&777",
                                                                     "%1010", "1E5",  "#$0D"};
        return " " + std::string(kNumbers[Below(kNumbers.size())]) + " ";
      }
      case 5:
        // A reserved or standard word prefixed with &.
        return " &" + InSomeCase(OneIn(2) ? "begin" : "Writeln") + " ";
      case 6:
        // A property declaration with an optional index, read and write parts, an optional (a; b)
        // after write, and a closing semicolon three times in four.
        return InSomeCase("property") + " " + Identifier() + (OneIn(2) ? "[i: Integer]" : "") +
               ": " + InSomeCase("Integer") + " " + InSomeCase("read") + " " + Identifier() + " " +
               InSomeCase("write") + (OneIn(3) ? " (a; b)" : "") + (OneIn(4) ? "" : ";");
      case 7: {
        // orvelt-fmt markers in each comment form, in both letter cases and with varied spacing,
        // switching on and off.
        static constexpr std::array<std::string_view, 6> kMarkers = {
            "{ orvelt-fmt: off }", "// orvelt-fmt: on\n", "(* ORVELT-FMT: ON *)",
            "{orvelt-fmt: off\t}", "(*orvelt-fmt: off*)", "{ orvelt-fmt: on }"};
        return std::string(kMarkers[Below(kMarkers.size())]);
      }
      case 8:
        // Three apostrophes, perhaps a space, and a line end, then an indented line and either
        // three apostrophes or five followed by " x", so quote runs span line ends.
        return " '''" + std::string(Below(2), ' ') + (OneIn(2) ? "\n" : "\r\n") + "  " +
               InSomeCase("writeln") + " it's" + (OneIn(2) ? "\n  '''" : "\n  ''''' x");
      case 9:
        return std::string(1 + Below(6), '\'');
      case 10:
        return OneIn(2) ? "\"" : "@";
      case 11:
        return OneIn(2) ? "//" : "/";
      default:
        return Piece();
    }
  }

  std::string HostilePiece() {
    switch (Below(8)) {
      case 0: {
        // Below(31) gives 0 to 30, and 26 is replaced by 31, so no hostile piece contains byte 26.
        const char control = char(Below(31));
        return std::string(1, control == 26 ? char(31) : control);
      }
      case 1:
        return "\x1b[2J\x1b]0;title\a";
      case 2:
        return std::string(1, char(128 + Below(128)));
      case 3: {
        static constexpr std::array<std::string_view, 8> kQuoting = {"'",  "{", "}", "(*",
                                                                     "*)", "(", "*", ")"};
        return std::string(kQuoting[Below(kQuoting.size())]);
      }
      case 4:
        return "\x7f\b";
      case 5:
        return std::string(1, '\0');
      default:
        // Zero to 299 copies of one letter from a to z.
        return std::string(Below(300), char('a' + Below(26)));
    }
  }

 private:
  std::mt19937_64 engine_;
};

// Text shaped like real programs: indented statements and declarations whose identifiers are
// mostly the program's own, the standard names real code uses most, block comments of prose
// and short trailing ones, a few strings, mostly LF line ends with runs of CRLF (as whole files
// would have), and accented letters or box-drawing bytes in comments and strings.
class ProgramWriter {
 public:
  struct Shape {
    int blockCommentPercent;     ///< lines that open a block comment of several prose lines
    int trailingCommentPercent;  ///< statements followed by a short brace comment
    int stringPercent;           ///< statements that write a string
    int starCommentPercent;      ///< lines that are a (* *) comment, whose words are converted
    int proseWordsPerLine;       ///< the most words on one line of a block comment
  };

  ProgramWriter(std::uint64_t seed, Shape shape) : random_(seed), shape_(shape) {}

  void Line(std::string& text) {
    // Every 20 to 319 lines a new style is drawn: CRLF one time in 4 and upper-case reserved words
    // one time in 10. linesInStyle_ starts at 0, so the first call draws one.
    if (--linesInStyle_ <= 0) {
      linesInStyle_ = 20 + static_cast<int>(random_.Below(300));
      crlf_ = random_.Below(100) < 25;
      upperReserved_ = random_.Below(100) < 10;
    }
    // percent(c) is true for c of the 100 equally likely values, so 45 starts a block comment on
    // about 45 lines in 100.
    const auto percent = [this](int chance) { return random_.Below(100) < std::size_t(chance); };
    if (percent(shape_.blockCommentPercent)) {
      BlockComment(text);
      return;
    }
    // One line in 6 of the rest is empty.
    if (random_.OneIn(6)) {
      text += LineEnd();
      return;
    }
    Indent(text);
    // A star comment of 2 to 7 prose words, or else a statement or string call with an optional
    // trailing brace comment.
    if (percent(shape_.starCommentPercent)) {
      text.append("(* ").append(Prose(2 + random_.Below(6))).append(" *)");
    } else {
      text += percent(shape_.stringPercent) ? WriteString() : Statement();
      if (percent(shape_.trailingCommentPercent))
        text.append("  { ").append(Prose(1 + random_.Below(5))).append(" }");
    }
    text += LineEnd();
  }

 private:
  std::string LineEnd() const { return crlf_ ? "\r\n" : "\n"; }

  void Indent(std::string& text) {
    // A random walk of -1, 0 or +1 kept within 1 to 8, four spaces a step: depth 8 plus 1 stays 8,
    // giving 32 spaces.
    depth_ = std::clamp<int>(depth_ + static_cast<int>(random_.Below(3)) - 1, 1, 8);
    text.append(4 * depth_, ' ');
  }

  void BlockComment(std::string& text) {
    // One to 10 lines; lines after the first are indented two spaces, inner line ends follow the
    // current style, and " }" closes the last one.
    const std::size_t lines = 1 + random_.Below(10);
    text += "{ ";
    for (std::size_t line = 0; line < lines; ++line) {
      if (line > 0) text += "  ";
      text += Prose(1 + random_.Below(shape_.proseWordsPerLine));
      if (line + 1 < lines) text += LineEnd();
    }
    text += " }" + LineEnd();
  }

  std::string Prose(std::size_t words) {
    static constexpr std::array<std::string_view, 48> kProse = {
        "the",    "value",     "of",     "this",   "is",     "a",       "to",       "and",
        "file",   "read",      "write",  "screen", "for",    "returns", "number",   "if",
        "not",    "line",      "each",   "user",   "data",   "in",      "when",     "then",
        "with",   "from",      "all",    "new",    "set",    "current", "position", "error",
        "list",   "key",       "colour", "window", "record", "first",   "last",     "check",
        "buffer", "procedure", "call",   "we",     "must",   "it",      "keep",     "version"};
    static constexpr std::array<std::string_view, 8> kAccented = {"f\x81r",
                                                                  "Gr\x94\xe1"
                                                                  "e",
                                                                  "L\x84nge",
                                                                  "caf\x82",
                                                                  "Men\x81",
                                                                  "\x82t\x82",
                                                                  "zur\x81"
                                                                  "ck",
                                                                  "\xc4\xc4\xc4\xc4"};
    std::string prose;
    for (std::size_t i = 0; i < words; ++i) {
      // Words are joined by ", " one time in 12, else by a space, and one word in 11 comes from
      // kAccented.
      if (i > 0) prose += random_.OneIn(12) ? ", " : " ";
      prose += random_.OneIn(11) ? kAccented[random_.Below(kAccented.size())]
                                 : kProse[random_.Below(kProse.size())];
    }
    return prose;
  }

  std::string Reserved(std::string_view word) {
    std::string cased(word);
    // Reserved words are upper-cased for the whole style run while upperReserved_ is set,
    // otherwise they stay lower.
    if (upperReserved_) std::ranges::transform(cased, cased.begin(), UpperAscii);
    return cased;
  }

  // Standard names, the common ones far more often, now and then any entry of the table.
  std::string KnownName() {
    static constexpr std::array<std::string_view, 40> kCommon = {
        "Integer", "Byte",     "Word",    "Boolean", "Char",   "Writeln",   "Write",  "Readln",
        "Length",  "Inc",      "Dec",     "Ord",     "Chr",    "True",      "False",  "Copy",
        "Pos",     "Str",      "Val",     "Exit",    "GotoXY", "TextColor", "ClrScr", "ReadKey",
        "Assign",  "Reset",    "Rewrite", "Close",   "Eof",    "Halt",      "Random", "Delete",
        "UpCase",  "FillChar", "Move",    "SizeOf",  "Round",  "Longint",   "X",      "Y"};
    // One name in 8 is any IdentTable entry and the rest come from kCommon; one in 6 is then
    // lowered in ASCII.
    std::string name(random_.OneIn(8) ? IdentTable[random_.Below(IdentTable.size())]
                                      : kCommon[random_.Below(kCommon.size())]);
    if (random_.OneIn(6))
      std::ranges::transform(name, name.begin(),
                             [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return name;
  }

  // The program's own names, a few used far more than the rest.
  std::string OwnName() {
    // Built once: six short names, then each prefix, stem and suffix combination for which
    // ClassifyBySearch returns an empty spelling.
    static const std::vector<std::string> kNames = [] {
      std::vector<std::string> names = {"i", "j", "k", "n", "s", "Ch"};
      static constexpr std::array<std::string_view, 10> kPrefixes = {
          "", "Get", "Set", "Max", "Cur", "Old", "New", "Tmp", "Last", "Num"};
      static constexpr std::array<std::string_view, 16> kStems = {
          "Count", "Index", "Line", "Name", "Key",  "Value", "Item", "Node",
          "Len",   "Col",   "Row",  "Sum",  "Flag", "Menu",  "Rec",  "Total"};
      static constexpr std::array<std::string_view, 4> kSuffixes = {"", "s", "1", "Ptr"};
      for (std::string_view suffix : kSuffixes)
        for (std::string_view prefix : kPrefixes)
          for (std::string_view stem : kStems) {
            std::string name = std::string(prefix) + std::string(stem) + std::string(suffix);
            if (ClassifyBySearch(name).spelling.empty()) names.push_back(name);
          }
      return names;
    }();
    // The bound is itself random, so low indexes win: index 0 is possible for every bound and the
    // last only for the largest, and the six short names are drawn most.
    return kNames[random_.Below(random_.Below(kNames.size()) + 1)];
  }

  std::string Number() {
    return std::to_string(random_.OneIn(3) ? random_.Below(1000) : random_.Below(10));
  }

  std::string Operand() {
    // Of 11 kinds, 2 give a number, one each a call of a known name, an indexing and a field
    // access, and the other 6 a plain own name.
    switch (random_.Below(11)) {
      case 0:
      case 1:
        return Number();
      case 2:
        return KnownName() + "(" + OwnName() + ")";
      case 3:
        return OwnName() + "[" + OwnName() + "]";
      case 4:
        return OwnName() + "." + OwnName();
      default:
        return OwnName();
    }
  }

  std::string Expression() {
    static constexpr std::array<std::string_view, 8> kOperators = {
        " + ", " - ", " * ", " div ", " mod ", " and ", " or ", " = "};
    std::string expression = Operand();
    for (std::size_t more = random_.Below(3); more > 0; --more) {
      const std::string_view op = kOperators[random_.Below(kOperators.size())];
      // Operators longer than three characters are words, so the spaces are cut off for Reserved
      // to set the case: " or " gives "or", then " OR " in an upper-case run.
      if (op.size() > 3) {  // a reserved word between spaces
        expression.append(" ").append(Reserved(op.substr(1, op.size() - 2))).append(" ");
      } else {
        expression += op;
      }
      expression += Operand();
    }
    return expression;
  }

  std::string Call() {
    // One call in 3 is to a known name, with 1 to 3 arguments.
    std::string call = (random_.OneIn(3) ? KnownName() : OwnName()) + "(" + Expression();
    for (std::size_t more = random_.Below(3); more > 0; --more)
      call += ", " + Expression();
    return call + ")";
  }

  std::string WriteString() {
    std::string literal = "'";
    literal += Prose(1 + random_.Below(6));
    // One time in 6 a doubled apostrophe goes inside the literal, and one in 3 a colon comes
    // before its close.
    if (random_.OneIn(6)) literal += "''s";
    literal += random_.OneIn(3) ? ": '" : "'";
    std::string call = KnownName() + "(" + literal;
    if (random_.OneIn(2)) call += ", " + Expression();
    return call + ");";
  }

  std::string Statement() {
    // Of 22 kinds, 8 are assignments and 3 calls; the rest are if, for, while, with, repeat, until
    // and case lines, begin and end, variable declarations and routine headers.
    const std::size_t kind = random_.Below(22);
    if (kind < 8) return OwnName() + " := " + Expression() + ";";
    switch (kind) {
      case 8:
      case 9:
      case 10:
        return Call() + ";";
      case 11: {
        std::string line = Reserved("if") + " " + Expression() + " " + Reserved("then");
        if (random_.OneIn(2)) line.append(" ").append(Reserved("begin"));
        return line;
      }
      case 12:
        return Reserved("for") + " " + OwnName() + " := " + Operand() + " " + Reserved("to") + " " +
               Operand() + " " + Reserved("do");
      case 13:
        return Reserved("while") + " " + Expression() + " " + Reserved("do");
      case 14:
        // "end else" one time in 3, otherwise end with a semicolon.
        return random_.OneIn(3) ? Reserved("end") + " " + Reserved("else") : Reserved("end") + ";";
      case 15:
        return Reserved("begin");
      case 16:
        return OwnName() + ", " + OwnName() + ": " + KnownName() + ";";
      case 17:
        return Reserved(random_.OneIn(2) ? "procedure" : "function") + " " + OwnName() + "(" +
               Reserved("var") + " " + OwnName() + ": " + KnownName() + ");";
      case 18:
        return Reserved("with") + " " + OwnName() + " " + Reserved("do");
      case 19:
        return random_.OneIn(2) ? Reserved("repeat") : Reserved("until") + " " + Expression() + ";";
      default:
        return Reserved("case") + " " + OwnName() + " " + Reserved("of");
    }
  }

  Generator random_;
  Shape shape_;
  int depth_ = 1;
  // Lines left in the current style; at 0 or below, Line draws a new style.
  int linesInStyle_ = 0;
  bool crlf_ = false;
  bool upperReserved_ = false;
};

}  // namespace

std::string GeneratePascalText(std::size_t size, std::uint64_t seed, PascalMix mix) {
  // Varied and Hostile go to the piece generator, with hostile pieces only for Hostile.
  if (mix == PascalMix::Varied || mix == PascalMix::Hostile) {
    return GeneratePascalText(size, seed, mix == PascalMix::Hostile);
  }
  if (mix == PascalMix::Today) {
    Generator generator(seed);
    std::string text;
    // The spare 512 bytes hold the last piece that runs past size before resize cuts it, so the
    // text may end inside a string or comment.
    text.reserve(size + 512);
    while (text.size() < size)
      text += generator.OneIn(2) ? generator.TodayPiece() : generator.Piece();
    text.resize(size);
    return text;
  }
  // RealLike has few comments and strings; any other mix here gets 45 percent block-comment lines
  // and 30 percent trailing comments.
  const ProgramWriter::Shape shape = mix == PascalMix::RealLike
                                         ? ProgramWriter::Shape{6, 4, 4, 2, 12}
                                         : ProgramWriter::Shape{45, 30, 10, 4, 12};
  ProgramWriter writer(seed, shape);
  std::string text, line;
  text.reserve(size);
  // Whole lines only, the rest spaces: a text never ends inside a string or a comment, so that
  // texts generated one after the other read as one.
  for (;;) {
    line.clear();
    writer.Line(line);
    // Stops at the first line that would overflow; each Line call appends at least a line end, so
    // the loop ends. A first line longer than size leaves only spaces.
    if (text.size() + line.size() > size) break;
    text += line;
  }
  // Pads with spaces to exactly size; nothing is cut here, as the text never exceeds size.
  text.resize(size, ' ');
  return text;
}

std::string GeneratePascalText(std::size_t size, std::uint64_t seed, bool hostile) {
  Generator generator(seed);
  std::string text;
  text.reserve(size + 512);
  while (text.size() < size) {
    // The && keeps OneIn(6) from being drawn unless hostile, so a plain text spends the engine
    // only on pieces; with hostile, one piece in 6 is hostile.
    text += hostile && generator.OneIn(6) ? generator.HostilePiece() : generator.Piece();
  }
  // Cuts the last piece at size, which may end the text inside a string or a comment.
  text.resize(size);
  return text;
}
