// orvelt-fmt on real code of today, Debian's Free Pascal sources as test data: every Pascal file
// of the compiler's sources (fpc-source) and of the Lazarus class library (lazarus-src) converted
// with --dialect fpc differs from the original only in the letter case of code words, each
// spelled as a word of the dialect; a lexer of the test's own, token by token, says where code
// is. The counts of what changed are shown. It skips where the packages are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "convert/dialect_words.h"
#include "os/ascii_case.h"
#include "packaged_sources.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsWordByte(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9');
}

// The test's own lexer of Free Pascal text, token by token: the spans of the identifiers that
// are code, not in comments (nested as the mode says), strings, numbers, or asm bodies (but for
// their `end`), and not after `$` or `&`.
std::vector<std::pair<std::size_t, std::size_t>> CodeIdentifiers(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  bool nested = true;  // objfpc, the dialect's default mode
  bool inAsm = false;
  const auto modeOf = [&](std::string_view body) {
    std::string lower;
    for (const char c : body.substr(0, 40))
      lower += LowerAscii(c);
    for (const auto& [directive, nests] :
         std::vector<std::pair<std::string, bool>>{{"$mode objfpc", true},
                                                   {"$mode fpc", true},
                                                   {"$mode tp", false},
                                                   {"$mode delphi", false},
                                                   {"$mode delphiunicode", false},
                                                   {"$mode macpas", false},
                                                   {"$mode iso", false},
                                                   {"$mode extendedpascal", false}}) {
      if (lower.starts_with(directive) &&
          (lower.size() == directive.size() || !IsWordByte(lower[directive.size()]))) {
        nested = nests;
      }
    }
  };
  std::size_t at = 0;
  const auto starts = [&](std::string_view what) { return text.substr(at).starts_with(what); };
  while (at < text.size()) {
    const char c = text[at];
    if (c == '{' || starts("(*")) {
      const std::string_view open = c == '{' ? "{" : "(*", close = c == '{' ? "}" : "*)";
      const std::size_t bodyStart = at + open.size();
      int depth = 1;
      at = bodyStart;
      std::size_t bodyEnd = text.size();
      while (at < text.size() && depth > 0) {
        if (starts(close)) {
          if (--depth == 0) bodyEnd = at;
          at += close.size();
        } else if (nested && starts(open)) {
          ++depth;
          at += open.size();
        } else {
          ++at;
        }
      }
      modeOf(text.substr(bodyStart, bodyEnd - bodyStart));
    } else if (starts("//")) {
      at = std::min(text.find_first_of("\r\n", at), text.size());
    } else if (c == '\'' || (c == '"' && inAsm)) {
      const std::size_t end = text.find_first_of(std::string{c, '\r', '\n'}, at + 1);
      at = end == std::string_view::npos ? text.size() : end + (text[end] == c);
    } else if (c == '$' || c == '&' || c == '%' || (c >= '0' && c <= '9')) {
      for (++at; at < text.size() && IsWordByte(text[at]);)
        ++at;
    } else if (IsLetter(c)) {
      const std::size_t start = at;
      while (at < text.size() && IsWordByte(text[at]))
        ++at;
      const std::string_view word = text.substr(start, at - start);
      if (!inAsm) {
        spans.emplace_back(start, at);
        inAsm = EqualIgnoringCase(word, "asm");
      } else if (EqualIgnoringCase(word, "end") && (start == 0 || text[start - 1] != '@')) {
        spans.emplace_back(start, at);
        inAsm = false;
      }
    } else {
      ++at;
    }
  }
  return spans;
}

bool IsFpcSpelling(std::string_view word) {
  return dialect_checks::Spelling(kFpcReservedWords, word) == word ||
         dialect_checks::Spelling(kObjectPascalReservedWords, word) == word ||
         dialect_checks::Spelling(kSystemNames, word) == word;
}

// What changed in the real code: the files, the lines and the words, by their new spelling.
struct Changes {
  std::size_t files = 0, changedFiles = 0, lines = 0, words = 0, bytes = 0;
  std::map<std::string, std::size_t> bySpelling;
};

// Checks the conversion of one file and counts its changes; false after the first fault.
bool CheckFile(const std::string& path, std::string_view original, std::string_view converted,
               Changes& changes) {
  ++changes.files;
  changes.bytes += original.size();
  if (converted == original) return true;
  ++changes.changedFiles;
  if (converted.size() != original.size()) {
    ADD_FAILURE() << path << ": the conversion has another length";
    return false;
  }
  const std::string_view text = original.substr(0, original.find('\x1a'));
  std::size_t lastLine = std::string_view::npos, line = 0, counted = 0;
  for (const auto& [start, end] : CodeIdentifiers(text)) {
    const std::string_view before = original.substr(start, end - start);
    const std::string_view after = converted.substr(start, end - start);
    if (before == after) continue;
    if (!IsFpcSpelling(after) || !EqualIgnoringCase(before, after)) {
      ADD_FAILURE() << path << ": '" << before << "' became '" << after << "'";
      return false;
    }
    ++changes.words;
    ++changes.bySpelling[std::string(after)];
    line += std::ranges::count(original.substr(counted, start - counted), '\n');
    counted = start;
    changes.lines += line != lastLine;
    lastLine = line;
  }
  // Every byte that changed lies in one of the words counted: the rest is as it was.
  std::string undone(converted);
  for (const auto& [start, end] : CodeIdentifiers(text))
    undone.replace(start, end - start, original.substr(start, end - start));
  if (undone != original) {
    const std::size_t at = std::ranges::mismatch(undone, original).in1 - undone.begin();
    ADD_FAILURE() << path << ": a byte outside code words changed at offset " << at << ": "
                  << std::string_view(converted).substr(at > 40 ? at - 40 : 0, 80);
    return false;
  }
  return true;
}

// Three quarters of a minute in the plain build for some 13,000 files and 300 MB; under the
// sanitizers several times that, for nothing the smaller tests do not cover, so it runs only in
// the plain build.
TEST(RealCode, FreePascalAndLazarusSourcesChangeOnlyInTheLetterCaseOfCodeWords) {
#ifdef ORVELT_SANITIZED
  GTEST_SKIP() << "runs in the build without sanitizers only";
#endif
  const std::vector<std::string> files = PackagedPascalFiles({"fpc-source-*", "lazarus-src-*"});
  if (files.empty()) GTEST_SKIP() << "fpc-source and lazarus-src are not installed";
  TempDir dir;
  std::string list;
  for (const std::string& file : files)
    list += file + '\0';
  dir.Write("files", list);
  const BinaryResult result =
      RunBinary({.args = {"--no-config", "--dialect", "fpc", "--files-from", dir / "files", "-0"},
                 .binary = kOrveltFmt,
                 .dir = dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  // Without a mode the conversions follow one another, each as long as its file.
  Changes changes;
  std::size_t offset = 0;
  for (const std::string& file : files) {
    const std::string original = ReadFile(file);
    ASSERT_LE(offset + original.size(), result.out.size()) << file;
    if (!CheckFile(file, original, std::string_view(result.out).substr(offset, original.size()),
                   changes))
      break;
    offset += original.size();
  }
  EXPECT_EQ(offset, result.out.size());
  EXPECT_GT(changes.words, 0u);
  std::vector<std::pair<std::size_t, std::string>> common;
  for (const auto& [spelling, count] : changes.bySpelling)
    common.emplace_back(count, spelling);
  std::ranges::sort(common, std::greater<>());
  std::ostringstream shown;
  shown << changes.files << " files (" << changes.bytes / (1 << 20) << " MiB), "
        << changes.changedFiles << " changed: " << changes.lines << " lines, " << changes.words
        << " words in " << changes.bySpelling.size() << " spellings; the most common:";
  for (std::size_t i = 0; i < std::min<std::size_t>(25, common.size()); ++i)
    shown << ' ' << common[i].second << ' ' << common[i].first;
  std::cout << shown.str() << std::endl;
  RecordProperty("changes", shown.str());
}

}  // namespace
