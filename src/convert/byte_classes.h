// The classes of the bytes of a block, as bitmasks over strides of 64 bytes: which bytes are
// word characters and which may open or close a string or a comment: a quote, a brace, the star
// of "(*" and the ")" of "*)". The last two are pairs, so a stride's masks depend on the byte
// before it.
// The scanner works on these masks instead of byte by byte. They are computed with the widest
// vectors the processor has (AVX-512BW, AVX2 or SSE2, chosen at run time); the portable path
// gives the same masks everywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kStride = 64;

struct StrideMasks {
  std::uint64_t word;  ///< Bit i: byte i of the stride is a word character.
  /// Bit i: byte i is "'", "{" or "}", a "*" after "(", or a ")" after "*".
  std::uint64_t quoting;
};

/// The instruction sets a classification can use, from the plainest to the widest.
enum class VectorLevel { Portable, Sse2, Avx2, Avx512 };

/// The widest level this processor runs (Portable where none of the others exists).
VectorLevel BestVectorLevel();

/// Classifies the first `size` bytes at `text` into `masks` (one per started stride) with the
/// instructions of `level`, which the processor must run; `before` is the byte that came before
/// the text (at the start of an input, any byte but "(" and "*"). Reads whole strides: up to 63
/// bytes past `size` must be readable. Bits past `size` are clear. Every level gives the same
/// masks.
void ClassifyBlock(VectorLevel level, const char* text, std::size_t size, char before,
                   std::span<StrideMasks> masks);
