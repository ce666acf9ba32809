// This file implements the conversions in memory.
#include "memory_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "convert/code_scanner.h"

namespace {

// Reads `input` front to back, at most `readSize` bytes at a time, as a file is read.
std::function<std::size_t(char*, std::size_t)> ReaderOf(std::string_view input,
                                                        std::size_t readSize = SIZE_MAX) {
  // next counts the bytes already handed out, so each call copies the smallest of the buffer's
  // room, readSize and what remains, and returns 0 once the input is used up. With 10 bytes,
  // readSize 4 and capacity 8, the calls return 4, 4, 2 and then 0.
  return [input, readSize, next = std::size_t{0}](char* buffer, std::size_t capacity) mutable {
    const std::size_t got = std::min({capacity, readSize, input.size() - next});
    std::memcpy(buffer, input.data() + next, got);
    next += got;
    return got;
  };
}

// Appends each converted piece to `output`.
auto AppendingTo(std::string& output) {
  // Only the converted text is kept and the first view passed to the writer is ignored. The lambda
  // holds output by reference, so the string must outlive the conversion that calls it.
  return [&output](std::string_view, std::string_view converted) { output += converted; };
}

}  // namespace

// Each letter goes to SetCaseOption in turn, over one default CaseOptions; an empty string yields
// the defaults.
CaseOptions CaseOptionsFromLetters(std::string_view letters) {
  CaseOptions options;
  for (char letter : letters)
    SetCaseOption(letter, options);
  return options;
}

std::vector<VectorLevel> RunnableVectorLevels() {
  std::vector<VectorLevel> levels;
  for (VectorLevel level :
       {VectorLevel::Portable, VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512}) {
    // Keeps each level that compares at or below BestVectorLevel(), in the listed order, so the
    // result relies on the enumerators being ordered from Portable upward.
    if (level <= BestVectorLevel()) levels.push_back(level);
  }
  return levels;
}

void ConvertInMemory(std::string_view input, const CaseOptions& options,
                     const std::function<void(std::string_view)>& write, std::size_t blockSize,
                     VectorLevel level, const ProjectLookup* projectWords, const ShownPiece& show) {
  // Only the level and the project words are set on the fresh Conversion, and write receives each
  // piece's converted bytes alone.
  const std::unique_ptr<Conversion> conversion = std::make_unique<Conversion>();
  conversion->level = level;
  conversion->projectWords = projectWords;
  ConvertStream(
      *conversion,
      {.read = ReaderOf(input),
       .write = [&write](std::string_view, std::string_view converted) { write(converted); },
       .show = show},
      options, blockSize);
}

std::string ConvertInMemory(std::string_view input, const CaseOptions& options,
                            std::size_t blockSize, VectorLevel level,
                            const ProjectLookup* projectWords,
                            std::vector<std::uint32_t>* recognised) {
  std::string output;
  ShownPiece show;
  // Without recognised the show callback stays empty and only the text is collected.
  if (recognised != nullptr) {
    // Offsets in the whole text; a word that a block end cut comes as two pairs that meet.
    show = [&output, recognised](std::string_view, std::span<const std::uint32_t> inPiece) {
      // show runs before the piece is appended, so output.size() is the piece's start in the whole
      // text: with 100 bytes already written, the pair (3, 7) becomes (103, 107). A lone trailing
      // offset is never read, as the loop needs both halves of a pair.
      for (std::size_t i = 0; i + 1 < inPiece.size(); i += 2) {
        const auto begin = static_cast<std::uint32_t>(output.size() + inPiece[i]);
        const auto end = static_cast<std::uint32_t>(output.size() + inPiece[i + 1]);
        // A pair that starts where the last one ended extends it: after (90, 100), the pair (100,
        // 104) leaves (90, 104).
        if (!recognised->empty() && recognised->back() == begin) {
          recognised->back() = end;
        } else {
          recognised->insert(recognised->end(), {begin, end});
        }
      }
    };
  }
  ConvertInMemory(
      input, options, [&output](std::string_view bytes) { output += bytes; }, blockSize, level,
      projectWords, show);
  return output;
}

std::string ConvertCodeInMemory(std::string_view input, const CaseOptions& options, Dialect dialect,
                                const ProjectLookup* words, std::size_t blockSize,
                                std::size_t readSize, VectorLevel level) {
  std::string output;
  CodeConversion conversion;
  conversion.SetWords(dialect, words, UsesBuiltInTable(dialect));
  conversion.SetLevel(level);
  // readSize only caps how much each read hands over, apart from blockSize, so the two can differ.
  conversion.Convert({.read = ReaderOf(input, readSize), .write = AppendingTo(output)}, options,
                     blockSize);
  return output;
}

std::string ConvertScopedInMemory(std::string_view input, const CaseOptions& options,
                                  const ScopeResolver& scopes, std::size_t blockSize,
                                  VectorLevel level) {
  std::string output;
  const std::unique_ptr<Conversion> conversion = std::make_unique<Conversion>();
  conversion->level = level;
  conversion->scopes = &scopes;
  ConvertStream(*conversion, {.read = ReaderOf(input), .write = AppendingTo(output)}, options,
                blockSize);
  return output;
}

std::string ConvertCodeScopedInMemory(std::string_view input, const CaseOptions& options,
                                      Dialect dialect, const ScopeResolver& scopes,
                                      const ProjectLookup* words, std::size_t blockSize,
                                      VectorLevel level) {
  std::string output;
  CodeConversion conversion;
  // Unlike ConvertCodeInMemory, the built-in table is also enabled when no words are given.
  conversion.SetWords(dialect, words, UsesBuiltInTable(dialect) || words == nullptr);
  conversion.SetScopes(&scopes);
  conversion.SetLevel(level);
  conversion.Convert({.read = ReaderOf(input), .write = AppendingTo(output)}, options, blockSize);
  return output;
}
