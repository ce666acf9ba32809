// Fuzz target of the conversion engine: arbitrary bytes through the block scanner under every
// option set, with the invariants of a conversion checked on each input:
// - the output is the input up to its first byte 26, with only the ASCII letter case of word
//   characters changed, and only outside quoted strings and brace comments (a quote or a brace
//   in a (* *) comment opens neither; its words are converted);
// - it is what the character-at-a-time scanner gives, and converting it again changes nothing;
// - the echo is the output without carriage returns, each line feed after a carriage return of
//   its own, every byte painted by the console's glyph rules, colour 9 exactly on the words the
//   case rules recognise, and nothing at all under -Q.
// And through orvelt-fmt's code-only block scanner, in every dialect: its output is the code-only
// character scanner's, differs from the input only in the ASCII letter case of word characters,
// and does not change when converted again.
//
// The first input byte chooses how the text is fed (block sizes, short reads); the rest is the
// text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console_capture.h"
#include "convert/case_rules.h"
#include "convert/code_reference_scanner.h"
#include "convert/code_scanner.h"
#include "convert/project_words.h"
#include "convert/reference_scanner.h"
#include "convert/scanner.h"
#include "convert/word_tables.h"
#include "os/code_page_437.h"
#include "text_regions.h"

namespace {

constexpr std::string_view kSgrNormal = "\x1b[0m";
constexpr std::string_view kSgrKnownWord = "\x1b[0;94m";

struct Feed {
  std::size_t blockSize;
  std::size_t largestRead;  // reads return at most this much, as a pipe may
};

// Each option set of an input reads in blocks of another size, so that one input puts its words
// at several places relative to the block ends.
Feed FeedOf(std::uint8_t choice, int optionSet) {
  Feed feed;
  feed.blockSize = choice & 0x80 ? kBlockSize : 18 + ((choice & 0x3F) + 11 * optionSet) % 64;
  feed.largestRead = choice & 0x40 ? 1 + (choice & 0x07) : std::numeric_limits<std::size_t>::max();
  return feed;
}

// The option set of a check, and whether the conversion echoes (-Q is no echo).
struct Options {
  CaseOptions caseOptions;
  bool echo = true;
};

void Require(bool holds, const char* what, const Options& options) {
  if (holds) return;
  const CaseOptions& o = options.caseOptions;
  std::fprintf(stderr, "engine invariant broken: %s (options%s%s%s%s)\n", what,
               o.OptUppercase ? " -U" : "", o.OptFirst ? " -F" : "", o.OptReserved ? " -R" : "",
               options.echo ? "" : " -Q");
  std::abort();
}

std::string Convert(std::string_view input, const Options& options, Feed feed) {
  static const std::unique_ptr<Conversion> conversion = std::make_unique<Conversion>();
  std::string output;
  std::size_t next = 0;
  bool emptyWrite = false;
  ConversionStreams streams = {
      .read =
          [&](char* buffer, std::size_t capacity) {
            const std::size_t got = std::min({capacity, feed.largestRead, input.size() - next});
            std::memcpy(buffer, input.data() + next, got);
            next += got;
            return got;
          },
      .write =
          [&](std::string_view, std::string_view converted) {
            emptyWrite |= converted.empty();
            output += converted;
          },
  };
  if (options.echo) {
    // As orvelt shows each piece before it writes it.
    streams.show = [](std::string_view converted, std::span<const std::uint32_t> recognised) {
      ConsoleEchoHighlighted(converted, recognised);
      ConsoleFlush();
    };
  }
  ConvertStream(*conversion, streams, options.caseOptions, feed.blockSize);
  Require(!emptyWrite, "a write of no bytes", options);
  return output;
}

// What the terminal receives for one byte of echoed text.
std::string PaintedAs(unsigned char c) {
  if (c == '\r' || c == '\a') return "";
  if (c == '\n') return "\r\n";
  if ((c >= 32 && c < 127) || c == '\b' || c == '\t') return std::string(1, char(c));
  const Utf8Glyph glyph = EncodeUtf8(GlyphOf(c));
  return std::string(glyph.bytes, glyph.size);
}

// The conversion worked out word by word, with what the scanner may change and what it shows.
struct Expectation {
  std::string output;
  std::vector<bool> changeable;  // a word character in code or a star comment
  std::vector<bool> recognised;  // part of a word the case rules recognise
  std::string echo;
};

Expectation Expect(std::string_view text, const Options& options) {
  text = text.substr(0, text.find(kEndOfText));
  Expectation expected{
      std::string(text), std::vector<bool>(text.size()), std::vector<bool>(text.size()), {}};
  std::string& output = expected.output;
  const std::vector<Region> regions = RegionsOf(text);
  for (std::size_t at = 0; at < output.size();) {
    if (!IsWordChar(output[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < output.size() && IsWordChar(output[end]))
      ++end;
    if (WordsConverted(regions[at])) {
      const std::span<char> word(output.data() + at, end - at);
      const WordKnowledge knowledge = ClassifyBySearch({word.data(), word.size()});
      const bool known = ApplyCaseRules(word, knowledge, options.caseOptions);
      for (std::size_t i = at; i < end; ++i) {
        expected.changeable[i] = true;
        expected.recognised[i] = known;
      }
    }
    at = end;
  }
  if (!options.echo) return expected;
  bool knownShown = false;  // the terminal starts in colour 7
  for (std::size_t i = 0; i < output.size(); ++i) {
    const std::string painted = PaintedAs(static_cast<unsigned char>(output[i]));
    if (painted.empty()) continue;  // what paints as nothing switches no colour
    if (expected.recognised[i] != knownShown) {
      knownShown = expected.recognised[i];
      expected.echo += knownShown ? kSgrKnownWord : kSgrNormal;
    }
    expected.echo += painted;
  }
  return expected;
}

// Bytes that differ must be one letter in two cases, at a place where a word may change.
bool OnlyLetterCaseChanged(std::string_view input, std::string_view output,
                           const std::vector<bool>& changeable) {
  if (output.size() != changeable.size()) return false;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == input[i]) continue;
    if (!changeable[i] || UpperAscii(output[i]) != UpperAscii(input[i])) return false;
  }
  return true;
}

ConsoleCapture& Console() {
  static ConsoleCapture console;
  return console;
}

void CheckOptions(std::string_view text, const Options& options, Feed feed) {
  const Expectation expected = Expect(text, options);
  Console().Take();
  const std::string output = Convert(text, options, feed);
  const std::string echo = Console().Take();
  Require(OnlyLetterCaseChanged(text, output, expected.changeable),
          "only the letter case of words outside strings and brace comments changes", options);
  Require(output == expected.output, "each word as the case rules give it", options);
  Require(echo == expected.echo, "the echo paints the output, known words in colour 9", options);

  const Options quiet = {options.caseOptions, false};
  Require(ConvertByCharacters(text, quiet.caseOptions) == output, "as the character scanner",
          options);
  Require(Convert(output, quiet, feed) == output, "a second conversion changes nothing", options);
  Require(Console().Take().empty(), "nothing echoed under -Q", options);
}

// The words of `dialect` as orvelt-fmt gives them to the block scanner.
const ProjectLookup& DialectLookup(Dialect dialect) {
  static const std::vector<std::unique_ptr<ProjectLookup>> lookups = [] {
    std::vector<std::unique_ptr<ProjectLookup>> all;
    for (const DialectName& known : kDialectNames) {
      ProjectWords words;
      words.AddDialect(known.dialect);
      all.push_back(std::make_unique<ProjectLookup>(words.Words()));
    }
    return all;
  }();
  return *lookups[static_cast<std::size_t>(dialect)];
}

std::string ConvertCode(std::string_view input, const CaseOptions& options, Dialect dialect,
                        Feed feed) {
  static CodeConversion conversion;
  conversion.SetWords(dialect, &DialectLookup(dialect), UsesBuiltInTable(dialect));
  std::string output;
  std::size_t next = 0;
  conversion.Convert(
      {.read =
           [&](char* buffer, std::size_t capacity) {
             const std::size_t got = std::min({capacity, feed.largestRead, input.size() - next});
             std::memcpy(buffer, input.data() + next, got);
             next += got;
             return got;
           },
       .write = [&](std::string_view, std::string_view converted) { output += converted; }},
      options, feed.blockSize);
  return output;
}

void CheckCodeOnly(std::string_view text, const CaseOptions& options, Feed feed) {
  for (const DialectName& known : kDialectNames) {
    const std::string output = ConvertCode(text, options, known.dialect, feed);
    const auto require = [&](bool holds, const char* what) {
      if (holds) return;
      std::fprintf(stderr, "code-only invariant broken: %s (dialect %s)\n", what,
                   std::string(known.name).c_str());
      std::abort();
    };
    require(output == ConvertCodeByCharacters(text, options, known.dialect),
            "as the code-only character scanner");
    require(output.size() == std::min(text.size(), text.find(kEndOfText)), "the text's length");
    for (std::size_t i = 0; i < output.size(); ++i) {
      require(output[i] == text[i] ||
                  (IsWordChar(output[i]) && UpperAscii(output[i]) == UpperAscii(text[i])),
              "only the letter case of word characters changes");
    }
    require(ConvertCode(output, options, known.dialect, feed) == output,
            "a second conversion changes nothing");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (int set = 0; set < 8; ++set) {
    const CaseOptions caseOptions{
        .OptUppercase = (set & 1) != 0, .OptReserved = (set & 2) != 0, .OptFirst = (set & 4) != 0};
    CheckOptions(text, {caseOptions, true}, FeedOf(data[0], set));
  }
  CheckOptions(text, {{}, false}, FeedOf(data[0], 8));
  CheckCodeOnly(text, {}, FeedOf(data[0], 9));
  CheckCodeOnly(text, {.OptUppercase = true, .OptFirst = true}, FeedOf(data[0], 10));
  return 0;
}
