// The changed words of a conversion, found wherever its pieces end, with their places in bytes
// and characters and where each spelling comes from.
#include "fmt/changed_words.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/scanner.h"

namespace {

// The conversion of `text` by the engine, as orvelt-fmt makes it (a Ctrl-Z on kept as it is).
std::string Converted(std::string_view text, const CaseOptions& options,
                      const ProjectWords* words) {
  auto conversion = std::make_unique<Conversion>();
  // The lookup must outlive ConvertStream, since the conversion holds only its raw pointer;
  // without project words it stays null.
  std::unique_ptr<ProjectLookup> lookup;
  if (words != nullptr) lookup = std::make_unique<ProjectLookup>(words->Words());
  conversion->projectWords = lookup.get();
  std::string out;
  std::size_t at = 0;
  ConvertStream(*conversion,
                {.read =
                     [&](char* buffer, std::size_t capacity) {
                       // Hands the text out in chunks no larger than the engine's buffer; `at`
                       // records how far it has read.
                       const std::size_t size = std::min(capacity, text.size() - at);
                       text.copy(buffer, size, at);
                       at += size;
                       return size;
                     },
                 .write = [&](std::string_view, std::string_view piece) { out += piece; },
                 .afterText = [&](std::string_view rest) { out += rest; }},
                options);
  // Bytes never handed to the engine are appended as they stand, so the result is as long as
  // `text` and Found can cut both at the same offsets.
  out += text.substr(at);
  return out;
}

// Feeds the finder `piece` bytes at a time, the last piece shorter, and renders each changed word
// as "offset@line:column/charColumn word>spelling kind (origin)".
std::string Found(std::string_view text, std::size_t piece, const CaseOptions& options = {},
                  const ProjectWords* words = nullptr) {
  const std::string converted = Converted(text, options, words);
  const SpellingSources sources(options, words);
  ChangedWordFinder finder(sources);
  for (std::size_t at = 0; at < text.size(); at += piece)
    finder.Add(text.substr(at, piece), std::string_view(converted).substr(at, piece));
  std::string shown;
  for (const ChangedWord& word : finder.Finish()) {
    shown += std::to_string(word.offset) + "@" + std::to_string(word.line) + ":" +
             std::to_string(word.column) + "/" + std::to_string(word.charColumn) + " " + word.word +
             ">" + word.spelling + " " + std::string(KindName(word.kind)) + " (" + word.origin +
             ")\n";
  }
  return shown;
}

TEST(ChangedWords, AreFoundWhereverThePiecesEnd) {
  // Words in strings, in { } comments and after a Ctrl-Z stay; a word before a line end, a
  // word at the very end and characters of two, three and four bytes before words count.
  const std::string text =
      "PROGRAM Demo;\r\n{ BEGIN } BEGIN writeln('END'); (* é *) writeln\n"
      "  \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 END\x1a end";
  const std::string expected =
      "0@1:1/1 PROGRAM>program reserved-word (reserved word)\n"
      "25@2:11/11 BEGIN>begin reserved-word (reserved word)\n"
      "31@2:17/17 writeln>Writeln standard-name (built-in table)\n"
      "56@2:42/41 writeln>Writeln standard-name (built-in table)\n"
      "76@3:13/7 END>end reserved-word (reserved word)\n";
  // Piece sizes of 1, 2, 3 and 7 split words and multi-byte sequences at different points; 64 and
  // 1000 hold the text in one or two pieces.
  for (std::size_t piece : {1, 2, 3, 7, 64, 1000})
    EXPECT_EQ(Found(text, piece), expected) << "pieces of " << piece;
}

TEST(ChangedWords, NameTheOriginOfEachSpelling) {
  ProjectWords words;
  words.AddDialect(Dialect::Tp7);
  words.AddDeclaration("myName", "a.pas", 4);
  // A null result means the word list was accepted.
  ASSERT_EQ(words.AddWordList("w.txt", "SQL\n"), std::nullopt);
  const struct {
    std::string_view text;
    CaseOptions options;
    std::string_view expected;
  } cases[] = {
      {"BEGIN MYNAME sql strpas writeln INHERITED",
       {},
       "BEGIN>begin reserved-word (reserved word)\n"
       "MYNAME>myName declared-name (a.pas:4)\n"
       "sql>SQL listed-word (w.txt:1)\n"
       "strpas>StrPas dialect-name (dialect tp7)\n"
       "writeln>Writeln standard-name (built-in table)\n"
       "INHERITED>inherited reserved-word (dialect tp7)\n"},
      {"begin inherited mine writeln",
       {.OptUppercase = true},
       "begin>BEGIN reserved-word (reserved word)\n"
       "inherited>INHERITED reserved-word (dialect tp7)\n"
       "writeln>Writeln standard-name (built-in table)\n"},
      {"BEGIN mine writeln",
       {.OptFirst = true},
       "BEGIN>begin reserved-word (reserved word)\n"
       "mine>Mine first-letter (-F)\n"
       "writeln>Writeln first-letter (-F)\n"},
      {"begin mine",
       {.OptReserved = true, .OptFirst = true},
       "begin>Begin first-letter (-F)\n"
       "mine>Mine first-letter (-F)\n"},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Pieces of 5 bytes split several words across calls.
    const std::string found = Found(c.text, 5, c.options, &words);
    // Relies on every rendered line ending with a line feed.
    for (std::size_t at = 0; at < found.size();) {
      const std::size_t end = found.find('\n', at);
      const std::string line = found.substr(at, end - at);
      // Drops the position before the first space, leaving "word>spelling kind (origin)".
      shown += line.substr(line.find(' ') + 1) + "\n";
      at = end + 1;
    }
    EXPECT_EQ(shown, c.expected) << c.text;
  }
}

// Each case is fed byte by byte, the way ChangedWordFinder feeds a line's counter.
TEST(CharacterCounter, CountsSequencesAndStrayBytes) {
  const struct {
    std::string_view text;
    std::size_t characters, utf16Units;
  } cases[] = {
      {"abc", 3, 3},
      {"\xc3\xa9", 1, 1},
      {"\xe2\x82\xac", 1, 1},
      {"\xf0\x9f\x98\x80", 1, 2},
      {"\xe9t\xe9", 3, 3},  // Latin-1 bytes: one each
      {"\x80\x80", 2, 2},   // stray continuation bytes
      {"\xe2\x82"
       "a",
       2, 2},  // a sequence cut short, then a letter
  };
  for (const auto& c : cases) {
    CharacterCounter counter;
    for (const char byte : c.text)
      counter.Add(static_cast<unsigned char>(byte));
    EXPECT_EQ(counter.characters(), c.characters) << c.text;
    EXPECT_EQ(counter.utf16Units(), c.utf16Units) << c.text;
  }
}

}  // namespace
