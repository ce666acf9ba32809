// Conversions of text held in memory, for the tests and the benchmarks: the block scanner fed a
// given number of bytes at a time, and option sets written as their letters.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/scanner.h"
#include "run/run_options.h"

/// The options named by `letters`, as the command line of orvelt names them.
RunOptions OptionsFromLetters(std::string_view letters);

/// The vector levels this processor runs, from Portable up to BestVectorLevel().
std::vector<VectorLevel> RunnableVectorLevels();

/// Converts `input` with the block scanner at `level`, reading blocks of `blockSize` bytes,
/// knowing `projectWords` when given, and hands the converted bytes to `write`.
void ConvertInMemory(std::string_view input, const CaseOptions& options, bool echo,
                     const std::function<void(std::string_view)>& write,
                     std::size_t blockSize = kBlockSize, VectorLevel level = BestVectorLevel(),
                     const ProjectLookup* projectWords = nullptr);

/// The same, returning the converted text.
std::string ConvertInMemory(std::string_view input, const CaseOptions& options, bool echo,
                            std::size_t blockSize = kBlockSize,
                            VectorLevel level = BestVectorLevel(),
                            const ProjectLookup* projectWords = nullptr);
