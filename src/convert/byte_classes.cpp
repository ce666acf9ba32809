// This file implements the byte classification portably and with SSE2, AVX2 and AVX-512BW. The
// wider paths are compiled for their instruction sets function by function, so the program as a
// whole still runs on any x86-64 processor; BestVectorLevel asks the processor which it has.
#include "convert/byte_classes.h"

#include <array>

#include "convert/word_tables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// What one level finds in a stride: the masks of single bytes, before the pairs are made of them.
struct StrideBytes {
  // Bit i: byte i of the stride is a word character; the vector paths test ASCII letters, digits
  // and "_" for it.
  std::uint64_t word;
  std::uint64_t quoting;  // "'", "{" and "}"
  // These three mark single bytes only; ClassifyStrides pairs them into the quoting mask's
  // star-pair bits.
  std::uint64_t openParen;
  std::uint64_t star;
  std::uint64_t closeParen;
};

// One bit per class; each entry of kClasses holds at most one of them, so each mask test in
// ClassifyStridePortable reads one class.
enum ByteClass : std::uint8_t {
  kWordClass = 1,
  kQuotingClass = 2,
  kOpenParenClass = 4,
  kStarClass = 8,
  kCloseParenClass = 16,
};

// Built at compile time; the quote, brace and paren assignments come after the word loop, so they
// replace any word class those bytes had.
constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    if (IsWordChar(static_cast<unsigned char>(b))) classes[b] = kWordClass;
  }
  classes['\''] = classes['{'] = classes['}'] = kQuotingClass;
  classes['('] = kOpenParenClass;
  classes['*'] = kStarClass;
  classes[')'] = kCloseParenClass;
  return classes;
}();

// Reference path: one table lookup per byte, with each class bit shifted to position i of its
// mask; it reads exactly kStride bytes, so a whole stride must be readable even at the end.
StrideBytes ClassifyStridePortable(const char* text) {
  StrideBytes found{};
  for (std::size_t i = 0; i < kStride; ++i) {
    const std::uint8_t classes = kClasses[static_cast<unsigned char>(text[i])];
    found.word |= std::uint64_t{(classes & kWordClass) != 0} << i;
    found.quoting |= std::uint64_t{(classes & kQuotingClass) != 0} << i;
    found.openParen |= std::uint64_t{(classes & kOpenParenClass) != 0} << i;
    found.star |= std::uint64_t{(classes & kStarClass) != 0} << i;
    found.closeParen |= std::uint64_t{(classes & kCloseParenClass) != 0} << i;
  }
  return found;
}

#if defined(__x86_64__)
// Signed comparisons test a byte range: adding 0x80 - low moves low..high to -128 onwards.
__m128i InRange(__m128i bytes, char low, char high) {
  // Example for "0".."9": adding 0x50 maps "0" (0x30) to 0x80, which is -128, and "9" to -119; the
  // bound is -128 + 10 = -118, so only the ten digits compare less, while bytes below "0" or from
  // 0x80 up land on positive values.
  const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + (high - low + 1))));
}

// Places the 16 lane bits of one part at bits 16 * part onwards of a 64-bit stride mask; the
// uint16_t cast keeps only those lane bits before the shift.
std::uint64_t BitsOf(__m128i bytes, char c, int part) {
  const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
  return std::uint64_t{static_cast<std::uint16_t>(bits)} << (16 * part);
}

// Four 16-byte loads cover the stride; part p fills bits 16p to 16p + 15 of each mask.
StrideBytes ClassifyStrideSse2(const char* text) {
  StrideBytes found{};
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * part));
    // Setting bit 5 folds "A".."Z" onto "a".."z" and moves no other byte into that range.
    const __m128i letters = InRange(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i words = _mm_or_si128(_mm_or_si128(letters, InRange(bytes, '0', '9')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
    const __m128i quotes = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')),
                                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('{'))),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}')));
    found.word |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(words))}
                  << (16 * part);
    found.quoting |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(quotes))}
                     << (16 * part);
    found.openParen |= BitsOf(bytes, '(', part);
    found.star |= BitsOf(bytes, '*', part);
    found.closeParen |= BitsOf(bytes, ')', part);
  }
  return found;
}

// The same bias trick as InRange; AVX2 has only a signed greater-than for bytes, so the bound is
// the first operand.
[[gnu::target("avx2")]] __m256i InRange256(__m256i bytes, char low, char high) {
  const __m256i shifted = _mm256_add_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + (high - low + 1))), shifted);
}

[[gnu::target("avx2")]] std::uint64_t BitsOf256(__m256i bytes, char c, int part) {
  const int bits = _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c)));
  return std::uint64_t{static_cast<std::uint32_t>(bits)} << (32 * part);
}

// Two 32-byte halves; half p fills bits 32p to 32p + 31 of each mask.
[[gnu::target("avx2")]] StrideBytes ClassifyStrideAvx2(const char* text) {
  StrideBytes found{};
  for (int part = 0; part < 2; ++part) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32 * part));
    const __m256i letters = InRange256(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), 'a', 'z');
    const __m256i words = _mm256_or_si256(_mm256_or_si256(letters, InRange256(bytes, '0', '9')),
                                          _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('_')));
    const __m256i quotes =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\'')),
                                        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('{'))),
                        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('}')));
    found.word |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(words))}
                  << (32 * part);
    found.quoting |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(quotes))}
                     << (32 * part);
    found.openParen |= BitsOf256(bytes, '(', part);
    found.star |= BitsOf256(bytes, '*', part);
    found.closeParen |= BitsOf256(bytes, ')', part);
  }
  return found;
}

// AVX-512BW compares yield 64-bit masks directly, so one load classifies the whole stride. The
// range tests subtract and compare unsigned: a byte below "0" wraps to 0xD0 or more, which is not
// below 10.
[[gnu::target("avx512f,avx512bw")]] StrideBytes ClassifyStrideAvx512(const char* text) {
  const __m512i bytes = _mm512_loadu_si512(text);
  const __m512i folded = _mm512_or_si512(bytes, _mm512_set1_epi8(0x20));
  const __mmask64 letters =
      _mm512_cmplt_epu8_mask(_mm512_sub_epi8(folded, _mm512_set1_epi8('a')), _mm512_set1_epi8(26));
  const __mmask64 digits =
      _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
  const __mmask64 underscores = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('_'));
  const __mmask64 quotes = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\'')) |
                           _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('{')) |
                           _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('}'));
  return {letters | digits | underscores, quotes,
          _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('(')),
          _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('*')),
          _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(')'))};
}
#endif

// Clears the bits of the last stride that lie past the end of the text.
void CutLastStride(std::size_t size, std::span<StrideMasks> masks) {
  // Example: size 130 leaves used = 2 in stride 2, so kept = 0b11 and only its first two bits
  // survive; a size that is a multiple of 64 has no partial stride and clears nothing. The vector
  // paths read past size, so bits there come from bytes outside the text.
  if (const std::size_t used = size % kStride) {
    StrideMasks& last = masks[size / kStride];
    const std::uint64_t kept = (std::uint64_t{1} << used) - 1;
    last.word &= kept;
    last.quoting &= kept;
  }
}

// Each level's loop is compiled for that level, so the stride function inlines into it. The
// pairs "(*" and "*)" are marked at their second byte, whose first may end the stride before.
template <StrideBytes (*kClassifyStride)(const char*)>
[[gnu::always_inline]] inline void ClassifyStrides(const char* text, std::size_t size, char before,
                                                   std::span<StrideMasks> masks) {
  // The byte before the text seeds the carries, so a "(*" split across the start of the block
  // still marks its star.
  std::uint64_t afterOpenParen = before == '(', afterStar = before == '*';
  // One pass per started stride: size 130 runs strides 0, 1 and 2.
  for (std::size_t stride = 0; stride * kStride < size; ++stride) {
    const StrideBytes found = kClassifyStride(text + stride * kStride);
    // Shifting openParen left by one lines each "(" up with the byte after it, and bit 0 takes the
    // carry. Example: a "(" at bit 63 sets afterOpenParen to 1, so a "*" at bit 0 of the next
    // stride is marked.
    const std::uint64_t opens = found.star & ((found.openParen << 1) | afterOpenParen);
    const std::uint64_t closes = found.closeParen & ((found.star << 1) | afterStar);
    // The pair bits join the quoting mask; a lone "(", "*" or ")" leaves no bit.
    masks[stride] = {found.word, found.quoting | opens | closes};
    afterOpenParen = found.openParen >> 63;
    afterStar = found.star >> 63;
  }
}

#if defined(__x86_64__)
// The target attribute on these wrappers lets the always-inline template and its stride function
// be compiled with AVX2 or AVX-512 instructions inside them.
[[gnu::target("avx2")]] void ClassifyStridesAvx2(const char* text, std::size_t size, char before,
                                                 std::span<StrideMasks> masks) {
  ClassifyStrides<ClassifyStrideAvx2>(text, size, before, masks);
}

[[gnu::target("avx512f,avx512bw")]] void ClassifyStridesAvx512(const char* text, std::size_t size,
                                                               char before,
                                                               std::span<StrideMasks> masks) {
  ClassifyStrides<ClassifyStrideAvx512>(text, size, before, masks);
}
#endif

}  // namespace

VectorLevel BestVectorLevel() {
#if defined(__x86_64__)
  // Asked once, also when conversions start on several threads at once.
  static const VectorLevel best = [] {
    // __builtin_cpu_init fills the data that __builtin_cpu_supports reads, so it runs before the
    // checks.
    __builtin_cpu_init();
    // Checked from the widest down, so the first supported level is returned.
    if (__builtin_cpu_supports("avx512bw")) return VectorLevel::Avx512;
    if (__builtin_cpu_supports("avx2")) return VectorLevel::Avx2;
    return VectorLevel::Sse2;
  }();
  return best;
#else
  return VectorLevel::Portable;
#endif
}

void ClassifyBlock(VectorLevel level, const char* text, std::size_t size, char before,
                   std::span<StrideMasks> masks) {
  switch (level) {
#if defined(__x86_64__)
    case VectorLevel::Avx512:
      ClassifyStridesAvx512(text, size, before, masks);
      break;
    case VectorLevel::Avx2:
      ClassifyStridesAvx2(text, size, before, masks);
      break;
    case VectorLevel::Sse2:
      ClassifyStrides<ClassifyStrideSse2>(text, size, before, masks);
      break;
#endif
    // Portable, and every level when not on x86-64, takes the table path.
    default:
      ClassifyStrides<ClassifyStridePortable>(text, size, before, masks);
  }
  // Runs after every path, so bits from bytes read past size never reach the caller.
  CutLastStride(size, masks);
}
