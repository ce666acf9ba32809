// This file implements the gathering of a run's project words, the checks of word lists and the
// listing that explains every spelling.
#include "convert/project_words.h"

#include <algorithm>
#include <cstdio>

#include "convert/declarations.h"
#include "convert/dialects.h"
#include "convert/word_tables.h"

namespace {

// PlaceText puts this before the dialect's name for a place whose line is 0.
constexpr std::string_view kDialectPlace = "dialect ";
// Editors on some systems start a text file with it; it is no part of the first word.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// These reasons follow the quoted word in AddWords' "NAME:LINE: ..." refusals.
constexpr std::string_view kNotAnIdentifier = " is not an identifier";
constexpr std::string_view kReservedWord = " is a reserved word";
constexpr std::string_view kTooLong = " is longer than 255 characters";
constexpr std::string_view kSpelledAs = " is spelled ";

// Entries are keyed by this form, so every letter case of a word lands in the same entry.
std::string Capitals(std::string_view word) {
  std::string upper(word);
  UpperInPlace(upper);
  return upper;
}

// The word in double quotes, its bytes that are not printable ASCII as \xNN.
std::string Quoted(std::string_view word) {
  std::string quoted = "\"";
  // At most 80 bytes are shown, a longer word ending in "..."; a quote and a backslash are escaped
  // as well, so the byte 0xE9 in "Caf" plus that byte prints as "Caf\xE9".
  for (const char c : word.substr(0, 80)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      // "\xNN" takes four characters plus the terminating NUL, which fills the five bytes.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  if (word.size() > 80) quoted += "...";
  return quoted + '"';
}

// Empty, a leading digit or any non-word character fails: "9Lives", "Two Words" and "semi;" are
// all refused.
bool IsIdentifier(std::string_view word) {
  return !word.empty() && !(word[0] >= '0' && word[0] <= '9') &&
         std::ranges::all_of(word, [](char c) { return IsWordChar(c); });
}

std::string_view Trimmed(std::string_view line) {
  // A carriage return counts as blank, so a line ending in CRLF loses it.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; };
  while (!line.empty() && blank(line.front()))
    line.remove_prefix(1);
  while (!line.empty() && blank(line.back()))
    line.remove_suffix(1);
  return line;
}

}  // namespace

// Creates an empty entry on first use; each adder then fills only the fields of its own source.
ProjectWords::Entry& ProjectWords::EntryOf(std::string_view word) {
  return entries_[Capitals(word)];
}

std::size_t ProjectWords::FileIndex(std::string_view file) {
  // Places mostly come from one file in a row, so the last name is compared before the map is
  // searched. An index never changes once given, since Place keeps it.
  if (!files_.empty() && files_.back() == file) return files_.size() - 1;  // the usual case
  const auto [found, added] = fileIndexes_.try_emplace(std::string(file), files_.size());
  if (added) files_.emplace_back(file);
  return found->second;
}

std::string ProjectWords::PlaceText(Place place) const {
  if (place.line == 0) return std::string(kDialectPlace) + std::string(NameOf(dialect_));
  return files_[place.file] + ':' + std::to_string(place.line);
}

std::optional<std::string> ProjectWords::AddWordList(std::string_view listName,
                                                     std::string_view text, ListSource source) {
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  std::vector<std::pair<std::string, std::size_t>> lines;
  std::size_t lineNumber = 0;
  for (std::size_t at = 0; at < text.size();) {
    // On a last line without '\n' find gives npos, which min turns into the text's end; after a
    // final '\n', at equals the size and no empty extra line is read.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    // Text from '#' on is cut before trimming, so "\tch # note" gives "ch"; a line left empty is
    // dropped.
    const std::string_view word = Trimmed(line.substr(0, line.find('#')));
    if (!word.empty()) lines.emplace_back(word, lineNumber);
  }
  return AddWords(listName, lines, source);
}

std::optional<std::string> ProjectWords::AddWords(
    std::string_view listName, const std::vector<std::pair<std::string, std::size_t>>& words,
    ListSource source) {
  // A project file's list yields to the command line's, which the user gave for this run.
  const auto yields = [this, source](const std::string& key) {
    // The earlier command line spelling is not compared: any letter case of the word makes the
    // project file's line yield.
    const auto earlier = entries_.find(key);
    return source == ListSource::ProjectFile && earlier != entries_.end() &&
           !earlier->second.listed.empty() && earlier->second.listedBy == ListSource::CommandLine;
  };
  // The list's name takes a file index even when the list is then refused.
  const std::size_t file = FileIndex(listName);
  std::unordered_map<std::string, std::size_t> inThisList;  // capitals -> index into words
  // First pass: only checks, storing nothing in entries_, so the first bad line refuses the whole
  // list and none of its words stay.
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i].first;
    const std::size_t line = words[i].second;
    const auto refuse = [&](std::string_view reason) {
      return std::string(listName) + ':' + std::to_string(line) + ": " + Quoted(word) +
             std::string(reason);
    };
    if (!IsIdentifier(word)) return refuse(kNotAnIdentifier);
    if (word.size() > kLongestDeclaredName) return refuse(kTooLong);
    if (IsReaderKeyword(word)) return refuse(kReservedWord);
    const std::string key = Capitals(word);
    if (const auto same = inThisList.find(key); same != inThisList.end()) {
      const auto& [first, firstLine] = words[same->second];
      if (first != word) {
        return refuse(std::string(kSpelledAs) + Quoted(first) + " at " +
                      PlaceText({file, firstLine}));
      }
      continue;
    }
    // A yielding word is still recorded here, so a different spelling of it later in this list is
    // refused.
    if (yields(key)) {
      inThisList.emplace(key, i);
      continue;
    }
    // Only an earlier list's spelling can clash; a declared or dialect spelling in the entry never
    // does, as lists rank above both.
    if (const auto earlier = entries_.find(key); earlier != entries_.end() &&
                                                 !earlier->second.listed.empty() &&
                                                 earlier->second.listed != word) {
      return refuse(std::string(kSpelledAs) + Quoted(earlier->second.listed) + " at " +
                    PlaceText(earlier->second.listedAt));
    }
    inThisList.emplace(key, i);
  }
  // Second pass: the first spelling of each key is kept; repeats and yielding words find listed
  // already set and leave its place and source alone.
  for (const auto& [word, line] : words) {
    Entry& entry = EntryOf(word);
    if (entry.listed.empty()) {
      entry.listed = word;
      entry.listedAt = {file, line};
      entry.listedBy = source;
    }
  }
  return std::nullopt;
}

void ProjectWords::AddDialect(Dialect dialect) {
  // AddDeclaration reads dialect_ to pass over reserved words, so the dialect must be added before
  // declarations.
  dialect_ = dialect;
  ForEachDialectWord(dialect, [this](const DialectWord& word) {
    Entry& entry = EntryOf(word.spelling);
    // Only the dialect's fields are written; a listed or declared spelling in the same entry still
    // wins through Chosen.
    entry.dialect = word.spelling;
    entry.reserved = word.reserved;
    entry.objectPascalOnly = word.objectPascalOnly;
  });
}

void ProjectWords::AddDeclaration(std::string_view spelling, std::string_view file,
                                  std::size_t line) {
  // A reader of Turbo Pascal's declarations takes some of today's for names (`Property X:
  // Integer` in a class reads as a field); a reserved word of the dialect is never one.
  if (IsReservedInDialect(dialect_, spelling)) return;
  Entry& entry = EntryOf(spelling);
  // The first declaration keeps spelling and place; each other spelling is kept once, at its first
  // place: myName a.pas:4, MYNAME b.pas:1, MYNAME b.pas:9 keeps myName plus MYNAME at b.pas:1.
  if (entry.declared.empty()) {
    entry.declared = spelling;
    entry.declaredAt = {FileIndex(file), line};
    return;
  }
  if (entry.declared == spelling) return;
  for (const auto& [other, place] : entry.otherSpellings) {
    if (other == spelling) return;
  }
  entry.otherSpellings.emplace_back(std::string(spelling), Place{FileIndex(file), line});
}

// Lists first, then declarations, then the dialect; Origin and OriginOf follow the same order.
std::string_view ProjectWords::Chosen(const Entry& entry) {
  if (!entry.listed.empty()) return entry.listed;
  if (!entry.declared.empty()) return entry.declared;
  return entry.dialect;
}

std::string ProjectWords::Origin(const Entry& entry) const {
  if (!entry.listed.empty()) return PlaceText(entry.listedAt);
  if (!entry.declared.empty()) return PlaceText(entry.declaredAt);
  return PlaceText({});
}

std::vector<ProjectWord> ProjectWords::Words(bool withDialect) const {
  std::vector<ProjectWord> words;
  words.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) {
    const std::string_view chosen = Chosen(entry);
    // The dialect's reserved words are its own: a list or a declaration that spells the word
    // makes it a name.
    const bool dialects = entry.listed.empty() && entry.declared.empty();
    // The reserved flags go out only with the dialect's own spelling; a listed or declared word is
    // a plain name, so a listed "Self" comes out not reserved.
    if (dialects && !withDialect) continue;
    words.push_back({std::string(chosen), dialects && entry.reserved,
                     dialects && entry.objectPascalOnly, Origin(entry)});
  }
  return words;
}

std::vector<ProjectWord> ProjectWords::ListedWords() const {
  std::vector<ProjectWord> words;
  for (const auto& [key, entry] : entries_) {
    if (!entry.listed.empty()) {
      // A listed word is always a name, so both flags are false.
      words.push_back({entry.listed, false, false, PlaceText(entry.listedAt)});
    }
  }
  return words;
}

std::vector<ProjectWord> ProjectWords::DialectWords() const {
  std::vector<ProjectWord> words;
  for (const auto& [key, entry] : entries_) {
    // Includes dialect words that a list or declaration overrides, still with the dialect's
    // spelling.
    if (!entry.dialect.empty()) {
      words.push_back(
          {std::string(entry.dialect), entry.reserved, entry.objectPascalOnly, PlaceText({})});
    }
  }
  return words;
}

std::optional<SpellingOrigin> ProjectWords::OriginOf(std::string_view word) const {
  // Any letter case finds the entry; a word never added, such as one only the built-in table
  // knows, gives none.
  const auto found = entries_.find(Capitals(word));
  if (found == entries_.end()) return std::nullopt;
  const Entry& entry = found->second;
  using Kind = SpellingOrigin::Kind;
  if (!entry.listed.empty()) return SpellingOrigin{Kind::WordList, PlaceText(entry.listedAt)};
  if (!entry.declared.empty()) {
    return SpellingOrigin{Kind::Declaration, PlaceText(entry.declaredAt)};
  }
  // Reserved is reported only when the dialect supplies the spelling.
  return SpellingOrigin{Kind::Dialect, PlaceText({}), entry.reserved};
}

std::vector<std::string> ProjectWords::Listing() const {
  std::vector<std::pair<std::string_view, const Entry*>> shown;
  for (const auto& [key, entry] : entries_) {
    const std::string_view chosen = Chosen(entry);
    const int builtIn = FindWord(IdentTable, chosen);
    // FindWord gives -1 when the built-in table lacks the word; a word is shown when the table
    // lacks it or spells it otherwise, so "Writeln" declared as the table spells it stays out.
    const bool changes = builtIn == -1 || IdentTable[builtIn] != chosen;
    // Disagreeing declarations are shown even when the chosen spelling matches the table.
    const bool declaredOtherwise =
        !entry.otherSpellings.empty() || (!entry.declared.empty() && entry.declared != chosen);
    if (changes || declaredOtherwise) shown.emplace_back(chosen, &entry);
  }
  // entries_ has no order; sorting the chosen spellings by capitals makes the listing ascending
  // and stable.
  std::ranges::sort(shown, UpperLess, &std::pair<std::string_view, const Entry*>::first);
  std::vector<std::string> lines;
  lines.reserve(shown.size());
  for (const auto& [chosen, entry] : shown) {
    std::string line(chosen);
    line += '\t';
    if (!entry->listed.empty()) {
      line += PlaceText(entry->listedAt);
    } else if (!entry->declared.empty()) {
      line += PlaceText(entry->declaredAt);
    } else {
      line += PlaceText({});
    }
    // A declared spelling differs from the chosen one only when a list won, as in
    // "LISTED\tw.txt:1\talso Listed at a.pas:7".
    if (!entry->listed.empty() && !entry->declared.empty() && entry->declared != chosen) {
      line += "\talso " + entry->declared + " at " + PlaceText(entry->declaredAt);
    }
    for (const auto& [other, place] : entry->otherSpellings) {
      // A declared spelling equal to the chosen one is left out, as the origin column already
      // covers it.
      if (other != chosen) line += "\talso " + other + " at " + PlaceText(place);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}
