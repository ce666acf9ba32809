/*
 * Checks ClassifyBlock against a byte-by-byte model at every level this processor can run. Each
 * word bit must match IsWordChar, each quoting bit must match MayChangeQuoting of the byte and the
 * one before it, and bits past size must be clear. Every buffer holds a stride more than the
 * classified size, since the vector paths read whole strides.
 */
#include "convert/byte_classes.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "convert/word_tables.h"
#include "memory_conversion.h"

namespace {

// The quoting mask's bit for `c`, which follows `before`.
bool MayChangeQuoting(char before, char c) {
  return c == '\'' || c == '{' || c == '}' || (before == '(' && c == '*') ||
         (before == '*' && c == ')');
}

void ExpectMasksOf(const char* text, std::size_t size, char before,
                   const std::vector<StrideMasks>& masks) {
  for (std::size_t b = 0; b < size; ++b) {
    const char c = text[b];
    const StrideMasks& stride = masks[b / kStride];
    ASSERT_EQ((stride.word >> (b % kStride)) & 1, IsWordChar(c) ? 1u : 0u) << "at " << b;
    ASSERT_EQ((stride.quoting >> (b % kStride)) & 1,
              MayChangeQuoting(b == 0 ? before : text[b - 1], c) ? 1u : 0u)
        << "at " << b << " of " << size;
  }
  if (const std::size_t used = size % kStride) {
    const std::uint64_t past = ~std::uint64_t{0} << used;
    ASSERT_EQ(masks[size / kStride].word & past, 0u);
    ASSERT_EQ(masks[size / kStride].quoting & past, 0u);
  }
}

TEST(ClassifyBlock, MarksWordAndQuotingCharactersAtEveryLevel) {
  // Every byte value at every position of a stride, then random text of every length.
  std::vector<char> text(256 + 2 * kStride);
  // Bytes 0 to 255 in order; with the shifts below, each value lands at every position of a
  // stride, and the zero tail covers the reads past the end.
  for (int b = 0; b < 256; ++b)
    text[b] = static_cast<char>(b);
  std::vector<StrideMasks> masks(text.size() / kStride + 1);
  for (VectorLevel level : RunnableVectorLevels()) {
    SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level));
    for (std::size_t shift = 0; shift < kStride; ++shift) {
      // With "(" before, byte 0 is marked when it is "*": at shift 42 the text starts with byte
      // 42, which is "*", so bit 0 of the quoting mask must be set.
      ClassifyBlock(level, text.data() + shift, 256, '(', masks);
      ExpectMasksOf(text.data() + shift, 256, '(', masks);
    }
    // Then random bytes of every length.
    std::mt19937 engine(1);
    for (std::size_t size = 1; size <= 200; ++size) {
      std::vector<char> random(size + kStride);
      for (char& c : random)
        c = static_cast<char>(engine());
      std::vector<StrideMasks> randomMasks(size / kStride + 1, {~0u, ~0u});
      ClassifyBlock(level, random.data(), size, ' ', randomMasks);
      ExpectMasksOf(random.data(), size, ' ', randomMasks);
    }
  }
}

// The pairs "(*" and "*)" are marked at their second byte, also where the first ends a stride
// or stands before the text.
TEST(ClassifyBlock, MarksTheSecondByteOfStarPairsAcrossStrides) {
  // Mostly bytes that take part in pairs or quoting, plus word bytes, a space and a high byte, so
  // "(*" and "*)" occur often, also across the stride boundaries of sizes up to three strides plus
  // one.
  constexpr std::string_view kAlphabet = "(*)'{}a_9 \xff";
  std::mt19937 engine(1);
  for (VectorLevel level : RunnableVectorLevels()) {
    SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level));
    for (std::size_t size = 1; size <= 3 * kStride + 1; ++size) {
      std::vector<char> random(size + kStride);
      for (char& c : random)
        c = kAlphabet[engine() % kAlphabet.size()];
      // "(" and "*" can form a pair with byte 0; ")" and " " cannot.
      for (char before : {'(', '*', ')', ' '}) {
        std::vector<StrideMasks> masks(size / kStride + 1, {~0u, ~0u});
        ClassifyBlock(level, random.data(), size, before, masks);
        ExpectMasksOf(random.data(), size, before, masks);
      }
    }
  }
}

}  // namespace
