// Conversions of text held in memory, for the tests and the benchmarks: the block scanner fed a
// given number of bytes at a time, and case options written as their letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/dialects.h"
#include "convert/scanner.h"

/// The case options named by `letters` (F, R and U; other letters are passed over).
CaseOptions CaseOptionsFromLetters(std::string_view letters);

/// The vector levels this processor runs, from Portable up to BestVectorLevel().
std::vector<VectorLevel> RunnableVectorLevels();

/// What the scanner shows of each piece before it is written: the converted bytes and the pairs
/// of offsets of its recognised words.
using ShownPiece = std::function<void(std::string_view, std::span<const std::uint32_t>)>;

/// Converts `input` with the block scanner at `level`, reading blocks of `blockSize` bytes,
/// knowing `projectWords` when given, and hands the converted bytes to `write` (each piece first
/// to `show`, when given).
void ConvertInMemory(std::string_view input, const CaseOptions& options,
                     const std::function<void(std::string_view)>& write,
                     std::size_t blockSize = kBlockSize, VectorLevel level = BestVectorLevel(),
                     const ProjectLookup* projectWords = nullptr, const ShownPiece& show = {});

/// Converts `input` with the block scanner, knowing the scopes `scopes`, and returns the text.
std::string ConvertScopedInMemory(std::string_view input, const CaseOptions& options,
                                  const ScopeResolver& scopes, std::size_t blockSize = kBlockSize,
                                  VectorLevel level = BestVectorLevel());

/// The same, returning the converted text. With `recognised`, appends the begin and end offsets
/// of each recognised word in the whole text, in pairs, as the character scanner reports them.
std::string ConvertInMemory(std::string_view input, const CaseOptions& options,
                            std::size_t blockSize = kBlockSize,
                            VectorLevel level = BestVectorLevel(),
                            const ProjectLookup* projectWords = nullptr,
                            std::vector<std::uint32_t>* recognised = nullptr);

/// Converts `input` up to its first Ctrl-Z with the code-only block scanner in `dialect`, knowing
/// `words` (the project's merged with the dialect's) before the built-in table where the dialect
/// has it, reading at most `readSize` bytes at a time into blocks of `blockSize`.
std::string ConvertCodeInMemory(std::string_view input, const CaseOptions& options, Dialect dialect,
                                const ProjectLookup* words = nullptr,
                                std::size_t blockSize = kBlockSize,
                                std::size_t readSize = kBlockSize,
                                VectorLevel level = BestVectorLevel());

/// Converts `input` with the code-only block scanner in `dialect`, knowing the scopes `scopes`
/// first and `words` after them, in blocks of `blockSize`.
std::string ConvertCodeScopedInMemory(std::string_view input, const CaseOptions& options,
                                      Dialect dialect, const ScopeResolver& scopes,
                                      const ProjectLookup* words = nullptr,
                                      std::size_t blockSize = kBlockSize,
                                      VectorLevel level = BestVectorLevel());
