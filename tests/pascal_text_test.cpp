#include "pascal_text.h"

#include <gtest/gtest.h>

#include "text_statistics.h"

namespace {

TEST(TextStatistics, CountsWordsByWhereTheScannerSeesThem) {
  // Outside: begin x Writeln BEGIN2 y (* end *) counts end; inside: 'It''s me', { a b }.
  const TextStatistics s =
      MeasureText("begin x := 'It''s me'; { a b }\r\nWriteln(BEGIN2, y) (* end *)\n\xe9\xff");
  EXPECT_EQ(s.outsideWords, 6u);
  EXPECT_EQ(s.insideWords, 5u);  // It, s, me, a, b
  EXPECT_EQ(s.knownWords, 5u);   // all but BEGIN2 (x and y are the known X and Y)
  EXPECT_EQ(s.outsideLetters, 5u + 1 + 7 + 6 + 1 + 3);
  EXPECT_EQ(s.quotes, 6u);
  EXPECT_EQ(s.highBytes, 2u);
  EXPECT_EQ(s.crlfEnds, 1u);
  EXPECT_EQ(s.lfEnds, 1u);
}

// The real-like mix stands for real programs: its figures stay within 10 % of theirs, so that
// the speed measured on it is the speed users get.
TEST(PascalText, RealLikeMixHasTheFiguresOfRealCode) {
  const TextStatistics s = MeasureText(GeneratePascalText(4 << 20, 1, PascalMix::RealLike));
  const double kib = static_cast<double>(s.bytes) / 1024;
  const auto near = [](double value, double target) { return std::abs(value / target - 1) < 0.1; };
  EXPECT_PRED2(near, s.outsideWords / kib, 69);
  EXPECT_PRED2(near, s.insideWords / kib, 50);
  EXPECT_PRED2(near, 100.0 * s.knownWords / s.outsideWords, 36);
  EXPECT_PRED2(near, double(s.outsideLetters) / s.outsideWords, 5.2);
  EXPECT_PRED2(near, s.quotes / kib, 5.2);
  EXPECT_PRED2(near, 100.0 * s.highBytes / s.bytes, 0.7);
  EXPECT_GT(s.lfEnds, 2 * s.crlfEnds);
  EXPECT_GT(s.crlfEnds, 0u);

  const TextStatistics comments =
      MeasureText(GeneratePascalText(1 << 20, 1, PascalMix::CommentHeavy));
  EXPECT_GT(comments.insideWords, 5 * comments.outsideWords);
}

// Texts generated one after the other read as one: each has exactly its size, is the same for
// the same seed, and ends outside strings and comments.
TEST(PascalText, MixesAreExactRepeatableAndEndOutsideQuotes) {
  for (PascalMix mix : {PascalMix::Varied, PascalMix::RealLike, PascalMix::CommentHeavy}) {
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{70000}}) {
      const std::string text = GeneratePascalText(size, 5, mix);
      ASSERT_EQ(text.size(), size);
      EXPECT_EQ(text, GeneratePascalText(size, 5, mix));
      if (mix != PascalMix::Varied) {
        const std::string twice = text + text;
        const TextStatistics once = MeasureText(text), both = MeasureText(twice);
        EXPECT_EQ(both.outsideWords, 2 * once.outsideWords) << "size " << size;
      }
    }
  }
}

}  // namespace
