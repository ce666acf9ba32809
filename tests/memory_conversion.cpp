// This file implements the conversions in memory.
#include "memory_conversion.h"

#include <algorithm>
#include <cstring>
#include <memory>

RunOptions OptionsFromLetters(std::string_view letters) {
  RunOptions options;
  for (char letter : letters)
    SetOption(letter, options);
  return options;
}

std::vector<VectorLevel> RunnableVectorLevels() {
  std::vector<VectorLevel> levels;
  for (VectorLevel level :
       {VectorLevel::Portable, VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512}) {
    if (level <= BestVectorLevel()) levels.push_back(level);
  }
  return levels;
}

void ConvertInMemory(std::string_view input, const CaseOptions& options, bool echo,
                     const std::function<void(std::string_view)>& write, std::size_t blockSize,
                     VectorLevel level, const ProjectLookup* projectWords) {
  std::size_t next = 0;
  const std::unique_ptr<Conversion> conversion = std::make_unique<Conversion>();
  conversion->level = level;
  conversion->projectWords = projectWords;
  ConvertStream(*conversion,
                {.read =
                     [&](char* buffer, std::size_t capacity) {
                       const std::size_t got = std::min(capacity, input.size() - next);
                       std::memcpy(buffer, input.data() + next, got);
                       next += got;
                       return got;
                     },
                 .write = [&write](std::string_view bytes, std::string_view) { write(bytes); }},
                options, echo, blockSize);
}

std::string ConvertInMemory(std::string_view input, const CaseOptions& options, bool echo,
                            std::size_t blockSize, VectorLevel level,
                            const ProjectLookup* projectWords) {
  std::string output;
  ConvertInMemory(
      input, options, echo, [&output](std::string_view bytes) { output += bytes; }, blockSize,
      level, projectWords);
  return output;
}
