// This file implements the code-only block scanner: the classification of a block, the steps
// over code, comments and strings that work from its masks, and the plain steps for the rest.
#include "convert/code_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "convert/byte_classes.h"
#include "convert/code_comments.h"
#include "convert/word_lookup.h"
#include "convert/word_spelling.h"
#include "convert/word_tables.h"

namespace {

constexpr std::size_t kSlack = kStride;
static_assert(kSlack >= kLookupReach && kSlack >= kSpellingReach);
constexpr std::size_t kStrides = kBlockSize / kStride + 1;

constexpr WordKnowledge kAsmWord = {"asm", true};
constexpr WordKnowledge kEndWord = {"end", true};

// The classes of the bytes of one stride that code is read by; bits past the block's end are
// clear. (The ends of comments and strings are searched for when one opens.)
struct CodeMasks {
  std::uint64_t word;       // word characters
  std::uint64_t nameStart;  // the first character of a word that may be a name: not a digit,
                            // nor after "$" or "&" (numbers, escaped identifiers)
  std::uint64_t opens;      // what opens a string or comment in code: ' { and the first byte of
                            // (* and //
  std::uint64_t mayRole;    // the name starts that may begin "asm" or "property": at least
                            // those that begin as they do, "as" and "pr"
};

// The single bytes a stride's masks are made of.
struct ByteMasks {
  std::uint64_t word, digit, prefix, quote, openBrace, paren, star, slash;
  std::uint64_t a, s, p, r;  // the letters, in either case, that "asm" and "property" begin with
};

// The masks from the bytes of a stride; `after` is the byte that follows the stride, the second
// of a pair that begins at its last byte, and the last bits of the stride before tell whether its
// last byte was a word character and whether it was "$" or "&".
CodeMasks FromBytes(const ByteMasks& b, char after, std::uint64_t wordBefore,
                    std::uint64_t prefixBefore) {
  const auto followedBy = [](std::uint64_t second, bool afterIs) {
    return second >> 1 | std::uint64_t{afterIs} << 63;
  };
  const std::uint64_t openStar = b.paren & followedBy(b.star, after == '*');
  const std::uint64_t lineComment = b.slash & followedBy(b.slash, after == '/');
  const std::uint64_t starts = b.word & ~((b.word << 1) | wordBefore);
  const std::uint64_t nameStart = starts & ~b.digit & ~((b.prefix << 1) | prefixBefore);
  const char folded = static_cast<char>(after | 0x20);
  return {
      .word = b.word,
      .nameStart = nameStart,
      .opens = b.quote | b.openBrace | openStar | lineComment,
      .mayRole = nameStart &
                 ((b.a & followedBy(b.s, folded == 's')) | (b.p & followedBy(b.r, folded == 'r'))),
  };
}

enum Class : std::uint8_t {
  kWord = 1,
  kDigit = 2,
  kPrefix = 4,
  kQuote = 8,
  kOpenBrace = 16,
  kParen = 32,
  kStar = 64,
  kSlash = 128,
};

constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    if (IsWordChar(static_cast<unsigned char>(b))) classes[b] = kWord;
    if (b >= '0' && b <= '9') classes[b] = kWord | kDigit;
  }
  classes['$'] = classes['&'] = kPrefix;
  classes['\''] = kQuote;
  classes['{'] = kOpenBrace;
  classes['('] = kParen;
  classes['*'] = kStar;
  classes['/'] = kSlash;
  return classes;
}();

ByteMasks ClassifyStridePortable(const char* text) {
  std::uint64_t bits[8] = {};
  for (std::size_t i = 0; i < kStride; ++i) {
    const std::uint8_t classes = kClasses[static_cast<unsigned char>(text[i])];
    for (int c = 0; c < 8; ++c)
      bits[c] |= std::uint64_t{(classes >> c) & 1u} << i;
  }
  ByteMasks masks = {bits[0], bits[1], bits[2], bits[3], bits[4], bits[5],
                     bits[6], bits[7], 0,       0,       0,       0};
  for (std::size_t i = 0; i < kStride; ++i) {
    const char folded = static_cast<char>(text[i] | 0x20);
    masks.a |= std::uint64_t{folded == 'a'} << i;
    masks.s |= std::uint64_t{folded == 's'} << i;
    masks.p |= std::uint64_t{folded == 'p'} << i;
    masks.r |= std::uint64_t{folded == 'r'} << i;
  }
  return masks;
}

// Without vectors, a byte at a time.
void ClassifyStridesPortable(const char* text, std::size_t strides, char before, CodeMasks* masks) {
  std::uint64_t wordBefore = IsWordChar(before), prefixBefore = before == '$' || before == '&';
  for (std::size_t s = 0; s < strides; ++s) {
    const char* stride = text + s * kStride;
    const ByteMasks bytes = ClassifyStridePortable(stride);
    masks[s] = FromBytes(bytes, stride[kStride], wordBefore, prefixBefore);
    wordBefore = bytes.word >> 63;
    prefixBefore = bytes.prefix >> 63;
  }
}

// The vector paths' filter for asm and property: the first two letters, with the bits that tell
// a from p and r from s (and upper from lower case) left out. A few other words pass ("array"),
// and each is asked.
struct ByteTest {
  char bits, is;
};
constexpr ByteTest kRoleFirst = {static_cast<char>(~0x31), 'a' & ~0x31};   // a, p (and q)
constexpr ByteTest kRoleSecond = {static_cast<char>(~0x21), 'r' & ~0x21};  // r, s
static_assert(('p' & kRoleFirst.bits) == kRoleFirst.is &&
              ('S' & kRoleSecond.bits) == kRoleSecond.is);

#if defined(__x86_64__)
// The bytes that the AVX2 tests add or compare with, each in a row of 32.
enum class Splat {
  Fold,
  LetterShift,
  LetterLimit,
  DigitShift,
  DigitLimit,
  Underscore,
  Two,
  Ampersand,
  Quote,
  Brace,
  Paren,
  Star,
  Slash,
  RoleFirstBits,
  RoleFirst,
  RoleSecondBits,
  RoleSecond,
  Count
};

// In the order of Splat. Signed comparisons test a range: adding 0x80 - low moves low..high to
// -128 onwards.
constexpr char kSplatBytes[] = {
    0x20,                           // the bit that makes a letter lower case
    static_cast<char>(0x80 - 'a'),  // a..z ...
    -128 + 26,                      // ... are below this, shifted
    static_cast<char>(0x80 - '0'),  // 0..9 ...
    -128 + 10,                      // ... likewise
    '_',
    2,  // the bit that makes "$" "&"
    '&',
    '\'',
    '{',
    '(',
    '*',
    '/',
    kRoleFirst.bits,
    kRoleFirst.is,
    kRoleSecond.bits,
    kRoleSecond.is,
};
static_assert(std::size(kSplatBytes) == static_cast<std::size_t>(Splat::Count));

struct alignas(32) SplatRow {
  char bytes[32];
};

constexpr std::array<SplatRow, std::size(kSplatBytes)> kSplats = [] {
  std::array<SplatRow, std::size(kSplatBytes)> splats{};
  for (std::size_t i = 0; i < splats.size(); ++i)
    std::fill(std::begin(splats[i].bytes), std::end(splats[i].bytes), kSplatBytes[i]);
  return splats;
}();

// The masks of 32 bytes at `text` with AVX2: each vector of bytes that pass a test is turned into
// bits once, the pairs from a second load one byte on. The splats are read from memory as the
// comparisons go: with sixteen registers, the compiler would otherwise make some of them anew for
// each stride.
struct PartMasks {
  std::uint32_t word, digit, prefix, opens, mayRole;
};

[[gnu::target("avx2")]] inline std::uint32_t Bits(__m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

[[gnu::target("avx2")]] inline __m256i SplatOf(const __m256i* splats, Splat which) {
  return splats[static_cast<std::size_t>(which)];
}

[[gnu::target("avx2")]] inline __m256i Is(__m256i bytes, const __m256i* splats, Splat which) {
  return _mm256_cmpeq_epi8(bytes, SplatOf(splats, which));
}

[[gnu::target("avx2")]] inline PartMasks ClassifyHalfAvx2(const char* text, const __m256i* splats) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 1));
  const __m256i folded = _mm256_or_si256(bytes, SplatOf(splats, Splat::Fold));
  const __m256i letter =
      _mm256_cmpgt_epi8(SplatOf(splats, Splat::LetterLimit),
                        _mm256_add_epi8(folded, SplatOf(splats, Splat::LetterShift)));
  const __m256i digit =
      _mm256_cmpgt_epi8(SplatOf(splats, Splat::DigitLimit),
                        _mm256_add_epi8(bytes, SplatOf(splats, Splat::DigitShift)));
  const __m256i opens = _mm256_or_si256(
      _mm256_or_si256(Is(bytes, splats, Splat::Quote), Is(bytes, splats, Splat::Brace)),
      _mm256_or_si256(
          _mm256_and_si256(Is(bytes, splats, Splat::Paren), Is(next, splats, Splat::Star)),
          _mm256_and_si256(Is(bytes, splats, Splat::Slash), Is(next, splats, Splat::Slash))));
  const __m256i mayRole = _mm256_and_si256(
      Is(_mm256_and_si256(bytes, SplatOf(splats, Splat::RoleFirstBits)), splats, Splat::RoleFirst),
      Is(_mm256_and_si256(next, SplatOf(splats, Splat::RoleSecondBits)), splats,
         Splat::RoleSecond));
  const __m256i word =
      _mm256_or_si256(_mm256_or_si256(letter, digit), Is(bytes, splats, Splat::Underscore));
  // "$" and "&" are the two bytes that setting bit 1 makes "&".
  const __m256i prefix =
      Is(_mm256_or_si256(bytes, SplatOf(splats, Splat::Two)), splats, Splat::Ampersand);
  return {.word = Bits(word),
          .digit = Bits(digit),
          .prefix = Bits(prefix),
          .opens = Bits(opens),
          .mayRole = Bits(mayRole)};
}

[[gnu::target("avx2,bmi")]] void ClassifyStridesAvx2(const char* text, std::size_t strides,
                                                     char before, CodeMasks* masks) {
  const auto* splats = reinterpret_cast<const __m256i*>(kSplats.data());
  __asm__("" : "+r"(splats));  // what it points to is unknown to the compiler from here on
  std::uint64_t wordBefore = IsWordChar(before), prefixBefore = before == '$' || before == '&';
  for (std::size_t at = 0; at < strides; ++at) {
    const char* const stride = text + at * kStride;
    const PartMasks low = ClassifyHalfAvx2(stride, splats),
                    high = ClassifyHalfAvx2(stride + 32, splats);
    const auto join = [](std::uint32_t lowBits, std::uint32_t highBits) {
      return lowBits | std::uint64_t{highBits} << 32;
    };
    const std::uint64_t word = join(low.word, high.word);
    const std::uint64_t prefixes = join(low.prefix, high.prefix);
    const std::uint64_t starts = _andn_u64((word << 1) | wordBefore, word);
    const std::uint64_t nameStart =
        _andn_u64(join(low.digit, high.digit), _andn_u64((prefixes << 1) | prefixBefore, starts));
    masks[at] = {.word = word,
                 .nameStart = nameStart,
                 .opens = join(low.opens, high.opens),
                 .mayRole = nameStart & join(low.mayRole, high.mayRole)};
    wordBefore = word >> 63;
    prefixBefore = prefixes >> 63;
  }
}

// The same tests with SSE2, sixteen bytes at a time (the splats' rows are aligned to 32 bytes).
inline __m128i SplatOf(const __m128i* splats, Splat which) {
  return splats[2 * static_cast<std::size_t>(which)];
}

inline __m128i Is(__m128i bytes, const __m128i* splats, Splat which) {
  return _mm_cmpeq_epi8(bytes, SplatOf(splats, which));
}

inline std::uint32_t Bits(__m128i bytes) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
}

inline PartMasks ClassifyQuarterSse2(const char* text, const __m128i* splats) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 1));
  const __m128i folded = _mm_or_si128(bytes, SplatOf(splats, Splat::Fold));
  const __m128i letter = _mm_cmpgt_epi8(SplatOf(splats, Splat::LetterLimit),
                                        _mm_add_epi8(folded, SplatOf(splats, Splat::LetterShift)));
  const __m128i digit = _mm_cmpgt_epi8(SplatOf(splats, Splat::DigitLimit),
                                       _mm_add_epi8(bytes, SplatOf(splats, Splat::DigitShift)));
  const __m128i opens = _mm_or_si128(
      _mm_or_si128(Is(bytes, splats, Splat::Quote), Is(bytes, splats, Splat::Brace)),
      _mm_or_si128(_mm_and_si128(Is(bytes, splats, Splat::Paren), Is(next, splats, Splat::Star)),
                   _mm_and_si128(Is(bytes, splats, Splat::Slash), Is(next, splats, Splat::Slash))));
  const __m128i mayRole = _mm_and_si128(
      Is(_mm_and_si128(bytes, SplatOf(splats, Splat::RoleFirstBits)), splats, Splat::RoleFirst),
      Is(_mm_and_si128(next, SplatOf(splats, Splat::RoleSecondBits)), splats, Splat::RoleSecond));
  const __m128i word =
      _mm_or_si128(_mm_or_si128(letter, digit), Is(bytes, splats, Splat::Underscore));
  const __m128i prefix =
      Is(_mm_or_si128(bytes, SplatOf(splats, Splat::Two)), splats, Splat::Ampersand);
  return {.word = Bits(word),
          .digit = Bits(digit),
          .prefix = Bits(prefix),
          .opens = Bits(opens),
          .mayRole = Bits(mayRole)};
}

void ClassifyStridesSse2(const char* text, std::size_t strides, char before, CodeMasks* masks) {
  const auto* splats = reinterpret_cast<const __m128i*>(kSplats.data());
  __asm__("" : "+r"(splats));  // as with AVX2
  std::uint64_t wordBefore = IsWordChar(before), prefixBefore = before == '$' || before == '&';
  for (std::size_t at = 0; at < strides; ++at) {
    const char* const stride = text + at * kStride;
    std::uint64_t word = 0, digit = 0, prefixes = 0, opens = 0, mayRole = 0;
    for (std::size_t quarter = 0; quarter < kStride; quarter += 16) {
      const PartMasks found = ClassifyQuarterSse2(stride + quarter, splats);
      word |= std::uint64_t{found.word} << quarter;
      digit |= std::uint64_t{found.digit} << quarter;
      prefixes |= std::uint64_t{found.prefix} << quarter;
      opens |= std::uint64_t{found.opens} << quarter;
      mayRole |= std::uint64_t{found.mayRole} << quarter;
    }
    const std::uint64_t starts = word & ~((word << 1) | wordBefore);
    const std::uint64_t nameStart = starts & ~digit & ~((prefixes << 1) | prefixBefore);
    masks[at] = {
        .word = word, .nameStart = nameStart, .opens = opens, .mayRole = nameStart & mayRole};
    wordBefore = word >> 63;
    prefixBefore = prefixes >> 63;
  }
}

// With AVX-512 the pairs are found in mask registers, from a second load one byte on, and only
// the four masks leave them.
[[gnu::target("avx512f,avx512bw,bmi")]] void ClassifyStridesAvx512(const char* text,
                                                                   std::size_t strides, char before,
                                                                   CodeMasks* masks) {
  // The constants stay in registers: the compiler would otherwise make some of them anew for each
  // stride, with instructions that compete with the comparisons.
  __m512i fold = _mm512_set1_epi8(0x20), minusA = _mm512_set1_epi8(-'a'),
          letters = _mm512_set1_epi8(26), minusZero = _mm512_set1_epi8(-'0'),
          digits = _mm512_set1_epi8(10), underscore = _mm512_set1_epi8('_'),
          prefix = _mm512_set1_epi8('&'), quote = _mm512_set1_epi8('\''),
          brace = _mm512_set1_epi8('{'), paren = _mm512_set1_epi8('('),
          star = _mm512_set1_epi8('*'), slash = _mm512_set1_epi8('/'),
          firstBits = _mm512_set1_epi8(kRoleFirst.bits), first = _mm512_set1_epi8(kRoleFirst.is),
          secondBits = _mm512_set1_epi8(kRoleSecond.bits),
          second = _mm512_set1_epi8(kRoleSecond.is);
  __asm__(""
          : "+v"(fold), "+v"(minusA), "+v"(letters), "+v"(minusZero), "+v"(digits),
            "+v"(underscore), "+v"(prefix), "+v"(quote));
  __asm__(""
          : "+v"(brace), "+v"(paren), "+v"(star), "+v"(slash), "+v"(firstBits), "+v"(first),
            "+v"(secondBits), "+v"(second));
  const __m512i two = _mm512_set1_epi8(2);
  std::uint64_t wordBefore = IsWordChar(before), prefixBefore = before == '$' || before == '&';
  for (std::size_t at = 0; at < strides; ++at) {
    const char* const stride = text + at * kStride;
    const __m512i bytes = _mm512_loadu_si512(stride);
    const __m512i next = _mm512_loadu_si512(stride + 1);
    const __m512i folded = _mm512_or_si512(bytes, fold);
    const std::uint64_t digit = _mm512_cmplt_epu8_mask(_mm512_add_epi8(bytes, minusZero), digits);
    const std::uint64_t word = _mm512_cmplt_epu8_mask(_mm512_add_epi8(folded, minusA), letters) |
                               digit | _mm512_cmpeq_epi8_mask(bytes, underscore);
    // "$" and "&" are the two bytes that setting bit 1 makes "&".
    const std::uint64_t prefixes = _mm512_cmpeq_epi8_mask(_mm512_or_si512(bytes, two), prefix);
    const std::uint64_t opens =
        _mm512_cmpeq_epi8_mask(bytes, quote) | _mm512_cmpeq_epi8_mask(bytes, brace) |
        _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(bytes, paren), next, star) |
        _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(bytes, slash), next, slash);
    const std::uint64_t starts = _andn_u64((word << 1) | wordBefore, word);
    const std::uint64_t nameStart =
        _andn_u64(digit, _andn_u64((prefixes << 1) | prefixBefore, starts));
    const std::uint64_t mayRole = _mm512_mask_cmpeq_epi8_mask(
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, firstBits), first),
        _mm512_and_si512(next, secondBits), second);
    masks[at] = {
        .word = word, .nameStart = nameStart, .opens = opens, .mayRole = nameStart & mayRole};
    wordBefore = word >> 63;
    prefixBefore = prefixes >> 63;
  }
}
#endif

// Classifies the first `size` bytes of `text` (whole strides are read, and the byte after each)
// into `masks`, one per started stride and one clear past the last.
void ClassifyCode(VectorLevel level, const char* text, std::size_t size, char before,
                  CodeMasks* masks) {
  const std::size_t strides = (size + kStride - 1) / kStride;
#if defined(__x86_64__)
  if (level >= VectorLevel::Avx512) {
    ClassifyStridesAvx512(text, strides, before, masks);
  } else if (level >= VectorLevel::Avx2) {
    ClassifyStridesAvx2(text, strides, before, masks);
  } else if (level >= VectorLevel::Sse2) {
    ClassifyStridesSse2(text, strides, before, masks);
  } else {
    ClassifyStridesPortable(text, strides, before, masks);
  }
#else
  ClassifyStridesPortable(text, strides, before, masks);
#endif
  if (size % kStride != 0) {
    // The bytes past the end, and a pair that would end there, are nothing.
    const std::uint64_t valid = (std::uint64_t{1} << (size % kStride)) - 1;
    for (std::uint64_t CodeMasks::*field :
         {&CodeMasks::word, &CodeMasks::nameStart, &CodeMasks::opens, &CodeMasks::mayRole})
      masks[strides - 1].*field &= valid;
  }
  if (size > 0 && (text[size - 1] == '(' || text[size - 1] == '/')) {
    masks[(size - 1) / kStride].opens &= ~(std::uint64_t{1} << ((size - 1) % kStride));
  }
  masks[strides] = {};
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// What a word of code is asked of before the built-in table: nothing, the run's project (and
// dialect) words, or the input's scopes and then those.
enum class Words { Tables, Project, Scoped };

// The words the conversion treats otherwise than by its tables, in their first lane folded as
// the word lookup folds it (each at most 8 letters long).
enum class Role { None, Asm, End, Property, Read, Write };

constexpr std::uint64_t FoldedLane(std::string_view word) {
  std::uint64_t lane = 0;
  for (std::size_t i = 0; i < word.size(); ++i)
    lane |= std::uint64_t{static_cast<unsigned char>(word[i]) | 0x20u} << (8 * i);
  return lane;
}

// Whether the word of `run` characters (the run of word characters from its start, at most 64)
// is "asm" or "property", which change how the words after them are read: by its length, the
// bytes of its first lane to compare and what they must be when folded (for the other lengths no
// byte is compared, and nothing is wanted but 1). Without a branch on the length, which is up to
// the text.
struct RoleLane {
  std::uint64_t kept, wanted;
};

constexpr std::array<RoleLane, kStride + 1> kRoleLanes = [] {
  std::array<RoleLane, kStride + 1> lanes{};
  for (RoleLane& lane : lanes)
    lane = {0, 1};
  lanes[3] = {0xFFFFFF, FoldedLane("asm")};
  lanes[8] = {~std::uint64_t{0}, FoldedLane("property")};
  return lanes;
}();

inline bool OpensAsmOrProperty(const char* word, std::size_t run) {
  std::uint64_t lane;
  std::memcpy(&lane, word, 8);
  const RoleLane& role = kRoleLanes[run];
  return ((lane | 0x2020202020202020) & role.kept) == role.wanted;
}

Role RoleOf(const char* word, std::size_t length) {
  if (length < 3 || length > 8) return Role::None;
  std::uint64_t lane;
  std::memcpy(&lane, word, 8);
  const std::uint64_t folded =
      (lane & kWordLookup.laneMasks[length][0]) | kWordLookup.foldBits[length][0];
  switch (folded) {
    case FoldedLane("asm"):
      return Role::Asm;
    case FoldedLane("end"):
      return Role::End;
    case FoldedLane("property"):
      return Role::Property;
    case FoldedLane("read"):
      return Role::Read;
    case FoldedLane("write"):
      return Role::Write;
    default:
      return Role::None;
  }
}

}  // namespace

struct CodeConversion::Blocks {
  // The block as read, and as converted; their slack lets a stride and a word's lanes be read
  // and written whole.
  alignas(kStride) char block[kBlockSize + kSlack];
  // Half a page apart, so that a word's loads never look like the stores of the word before
  // (the processor compares addresses by their place in a 4 KiB page first).
  char spacer[2048 - kSlack];
  alignas(kStride) char converted[kBlockSize + kSlack];
  CodeMasks masks[kStrides + 1];
  std::uint32_t recognised[kBlockSize + 2];
  VectorLevel level = BestVectorLevel();
};

struct CodeConversion::State {
  // Immutable for a run.
  Dialect dialect = kDefaultDialect;
  const ProjectLookup* words = nullptr;
  bool builtInTable = true;
  // The scopes of the input, asked before `words` with each word's place; none when null.
  const ScopeResolver* scopes = nullptr;

  // Where the text is, carried from block to block.
  enum class Lex { Code, BraceComment, StarComment, LineComment, String, MultiLineString };
  Lex lex = Lex::Code;
  int depth = 0;      // of the comment in hand
  char quote = '\'';  // of the string in hand: ' or, in an asm body, "
  LanguageMode mode;
  bool skipping = false;
  bool inAsm = false;
  bool inProperty = false;
  int propertyBrackets = 0;
  // The comment in hand: its text so far, up to one byte more than a meaningful comment holds.
  std::string commentText;
  bool braceOrParen = false;
  // Delphi: the run of quotes just passed, whether its first quote stood in code, and whether
  // the string it opened may become a multi-line one (only blanks have followed it).
  std::size_t quoteRun = 0;
  bool runFromCode = false;
  bool mayOpenMultiLine = false;
  // A multi-line string: its quotes, where in its line it is, and the quotes counted there.
  enum class Phase { InLine, LineEnds, Blanks, Quotes };
  std::size_t multiLineQuotes = 0;
  Phase phase = Phase::InLine;
  std::size_t quotesCounted = 0;
  // The two bytes before the block (a word after "." but not ".." is a member's), where the block
  // begins in the input, and whether a word too long to be known runs on into it.
  char before = 0;
  char beforeThat = 0;
  std::uint64_t consumed = 0;
  bool inLongWord = false;
};

// The conversion of one block: its steps, each from a position to the next it must look at.
class CodeConversion::BlockScanner {
 public:
  BlockScanner(Blocks& blocks, State& state, std::size_t size, bool inputEnded,
               const CaseOptions& options, bool shown, std::size_t longestHeld)
      : b_(blocks),
        s_(state),
        size_(size),
        ended_(inputEnded),
        options_(options),
        shown_(shown),
        longestHeld_(longestHeld),
        path_(blocks.level >= VectorLevel::Avx512 ? WordPath::Avx512
              : blocks.level >= VectorLevel::Avx2 ? WordPath::Avx2
                                                  : WordPath::Lanes) {}

  /// Converts the block; returns how many of its bytes are final (the rest comes again).
  std::size_t Run() {
    std::memcpy(b_.converted, b_.block, size_);
    ClassifyCode(b_.level, b_.block, size_, s_.before, b_.masks);
    // A last byte that may begin "(*", "*)" or "//" waits for the one after it.
    limit_ = size_;
    if (!ended_ && size_ > 0) {
      const char last = b_.block[size_ - 1];
      if (last == '(' || last == '*' || last == '/') limit_ = size_ - 1;
      if (IsWordChar(last)) tailStart_ = WordStart(size_);
    }
    std::size_t at = 0;
    if (s_.inLongWord) {
      at = WordEnd(0);
      if (at == size_ && !ended_) return size_;
      s_.inLongWord = false;
    }
    while (at < limit_ && !stopped_)
      at = Step(at);
    return stopped_ ? final_ : at;
  }

  std::size_t RecognisedCount() const { return recognisedCount_; }

  // FastCode for processors with AVX2, with the bit instructions that come with it, and for those
  // with AVX-512's byte masks, as orvelt's scanner has them.
#if defined(__x86_64__)
  [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt"), gnu::flatten]]
#endif
  std::size_t
  FastCodeAvx2(std::size_t at) {
    return FastCodeOn<WordPath::Avx2>(at);
  }

#if defined(__x86_64__)
  [[gnu::target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2,lzcnt,popcnt"), gnu::flatten]]
#endif
  std::size_t
  FastCodeAvx512(std::size_t at) {
    return FastCodeOn<WordPath::Avx512>(at);
  }

  template <WordPath kPath>
  [[gnu::always_inline]] std::size_t FastCodeOn(std::size_t at) {
    if (s_.scopes != nullptr) {
      return shown_ ? FastCode<kPath, true, Words::Scoped>(at)
                    : FastCode<kPath, false, Words::Scoped>(at);
    }
    if (s_.words != nullptr) {
      return shown_ ? FastCode<kPath, true, Words::Project>(at)
                    : FastCode<kPath, false, Words::Project>(at);
    }
    return shown_ ? FastCode<kPath, true, Words::Tables>(at)
                  : FastCode<kPath, false, Words::Tables>(at);
  }

 private:
  // The first position in [from, to) whose bit `select` sets, or `to`.
  template <typename Select>
  std::size_t Next(std::size_t from, std::size_t to, const Select& select) const {
    if (from >= to) return to;
    std::size_t stride = from / kStride;
    std::uint64_t bits = select(b_.masks[stride]) & (~std::uint64_t{0} << (from % kStride));
    const std::size_t last = (to - 1) / kStride;
    while (bits == 0) {
      if (++stride > last) return to;
      bits = select(b_.masks[stride]);
    }
    return std::min(stride * kStride + std::countr_zero(bits), to);
  }

  // The first `a` or `b` at or after `at`, before limit_; limit_ when none. Sixteen bytes at a
  // time (the block's slack is read past its end).
  std::size_t Find(std::size_t at, char a, char b) const {
    const char* const block = b_.block;
#if defined(__x86_64__)
    const __m128i first = _mm_set1_epi8(a), second = _mm_set1_epi8(b);
    for (; at < limit_; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
      const int found = _mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)));
      if (found != 0) return std::min(at + std::countr_zero(static_cast<unsigned>(found)), limit_);
    }
    return limit_;
#else
    while (at < limit_ && block[at] != a && block[at] != b)
      ++at;
    return at;
#endif
  }

  // The first line end or `stop` at or after `at`, before limit_; limit_ when none. Line comments
  // and strings are short: sixteen bytes at a time (the block's slack is read past its end).
  std::size_t LineEndOr(std::size_t at, char stop) const {
    const char* const block = b_.block;
#if defined(__x86_64__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), wanted = _mm_set1_epi8(stop);
    for (; at < limit_; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
      const int found = _mm_movemask_epi8(
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                       _mm_cmpeq_epi8(bytes, wanted)));
      if (found != 0) return std::min(at + std::countr_zero(static_cast<unsigned>(found)), limit_);
    }
    return limit_;
#else
    while (at < limit_ && block[at] != '\n' && block[at] != '\r' && block[at] != stop)
      ++at;
    return at;
#endif
  }

  std::size_t WordEnd(std::size_t from) const {
    return Next(from, size_, [](const CodeMasks& m) { return ~m.word; });
  }

  // The start of the word whose last character is the byte before `end`.
  std::size_t WordStart(std::size_t end) const {
    std::size_t stride = (end - 1) / kStride;
    std::uint64_t nonWord =
        ~b_.masks[stride].word & (~std::uint64_t{0} >> (kStride - 1 - (end - 1) % kStride));
    while (nonWord == 0) {
      if (stride == 0) return 0;
      nonWord = ~b_.masks[--stride].word;
    }
    return stride * kStride + kStride - std::countl_zero(nonWord);
  }

  // Whether words of code take the fast path here: not in an asm body, a property declaration
  // or a skip region.
  bool Hot() const {
    return !(s_.inAsm | s_.inProperty | s_.skipping);
  }

  std::size_t Step(std::size_t at) {
    using Lex = State::Lex;
    switch (s_.lex) {
      case Lex::Code:
        if (Hot()) {
          at = path_ == WordPath::Avx512 ? FastCodeAvx512(at)
               : path_ == WordPath::Avx2 ? FastCodeAvx2(at)
                                         : FastCodeOn<WordPath::Lanes>(at);
          if (stopped_ || at >= limit_ || !Hot()) return at;
        }
        return CodeStep(at);
      case Lex::BraceComment:
        return BraceComment(at);
      case Lex::StarComment:
        return StarComment(at);
      case Lex::LineComment:
        return LineComment(at);
      case Lex::String:
        return s_.quote == '\'' && !HasMultiLineStrings(s_.dialect) ? FastString(at)
                                                                    : StringStep(at);
      case Lex::MultiLineString:
        return MultiLineStep(at);
    }
    return at + 1;
  }

  // The words of code from `at` up to the next byte that opens a string or a comment, and the
  // strings and comments that open there, from the masks, until what is rare (a word for the
  // general way, Delphi's strings, a string or comment that the block ends in, a marker).
  // kWords says what a word is asked of before the built-in table (the run's project or dialect
  // words, or the input's scopes and then those); with kShown the recognised words are recorded;
  // each combination is a loop of its own.
  template <WordPath kPath, bool kShown, Words kWords>
  [[gnu::always_inline]] std::size_t FastCode(std::size_t at) {
    const char* const block = b_.block;
    const bool plainStrings = !HasMultiLineStrings(s_.dialect);
    // The run of quotes that may open a Delphi string goes on only from a quote, which is an
    // opener, where the loop hands over at once.
    if (block[at] != '\'') s_.quoteRun = 0;
    // The word that reaches the end of the block is left to the general way: it may go on.
    const std::size_t wordsStop = std::min(limit_, tailStart_);
    std::size_t pos = at;
    while (pos < wordsStop) {
      const std::size_t stop = CodeWords<kPath, kShown, kWords>(pos, wordsStop);
      if (stop >= limit_) return limit_;
      const char opening = block[stop];
      if (IsWordChar(opening)) {  // asm, property, or the word at the end
        pos = Word(stop);
        if (stopped_ || !Hot()) return pos;
        continue;
      }
      switch (opening) {
        case '\'':
          if (!plainStrings) return stop;
          s_.lex = State::Lex::String;
          s_.quote = '\'';
          pos = FastString(stop + 1);
          break;
        case '{':
          pos = OpenComment(State::Lex::BraceComment, stop + 1, true);
          if (pos < limit_) pos = BraceComment(pos);
          break;
        case '(':  // "(*", whose star may be the held last byte
          pos = OpenComment(State::Lex::StarComment, stop + 2, true);
          if (pos < limit_) pos = StarComment(pos);
          break;
        default:  // "//"
          pos = OpenComment(State::Lex::LineComment, stop + 2, false);
          if (pos < limit_) pos = LineComment(pos);
          break;
      }
      if (s_.lex != State::Lex::Code || !Hot()) return pos;
    }
    return pos;
  }

  // The words of code from `pos` (which is not inside one) up to `stop`, which no word crosses;
  // returns the first opener of a string or comment on the way, or the start of asm or property,
  // or `stop`. The loop keeps what it reads in locals: the stores into the converted block could
  // alias members.
  template <WordPath kPath, bool kShown, Words kWords>
  [[gnu::always_inline]] std::size_t CodeWords(std::size_t pos, std::size_t stop) {
    const CodeMasks* const masks = b_.masks;
    const char* const block = b_.block;
    char* const converted = b_.converted;
    const CaseOptions options = options_;
    const ProjectLookup* const words = s_.words;
    const bool builtInTable = s_.builtInTable;
    const bool objectPascalWords = s_.mode.objectPascalWords;
    const std::size_t lastStride = (stop - 1) / kStride;
    const std::uint64_t lastBits = ~std::uint64_t{0} >> ((kStride - stop % kStride) % kStride);
    std::uint64_t fromPos = ~std::uint64_t{0} << (pos % kStride);
    for (std::size_t stride = pos / kStride;; ++stride) {
      const std::uint64_t inStop = (stride < lastStride ? ~std::uint64_t{0} : lastBits) & fromPos;
      fromPos = ~std::uint64_t{0};
      const std::uint64_t openers = masks[stride].opens & inStop;
      const std::uint64_t inCode = (openers & -openers) - 1;  // all when there is none
      const std::uint64_t word = masks[stride].word;
      const std::uint64_t nextWordShifted = masks[stride + 1].word << 1;
      const std::uint64_t mayRole = masks[stride].mayRole;
      for (std::uint64_t starts = masks[stride].nameStart & inStop & inCode; starts != 0;
           starts &= starts - 1) {
        const int bit = std::countr_zero(starts);
        const std::size_t start = stride * kStride + bit;
        // The 64 bytes from the start on, across the end of the stride; only a word at least that
        // long is followed further.
        const std::size_t run = std::countr_one((word >> bit) | (nextWordShifted << (63 - bit)));
        const char* const text = block + start;
        // Only a word that begins as they do is asked whether it is asm or property.
        if (((mayRole >> bit) & 1) != 0 && OpensAsmOrProperty(text, run)) [[unlikely]] {
          return start;
        }
        const std::size_t length = run < kStride ? run : WordEnd(start) - start;
        bool recognised;
        WordKnowledge known;
        if constexpr (kWords == Words::Scoped) {
          known = Scoped(text, start, length);
        } else if constexpr (kWords == Words::Project) {
          known = words->FindPadded(text, length);
        }
        if (kWords != Words::Tables && !known.spelling.empty()) {
          if (known.objectPascalOnly && !objectPascalWords) known = {};
          recognised = ApplyCaseRules({converted + start, length}, known, options);
        } else if (kWords == Words::Tables || builtInTable) {
          recognised = SpellTableWordOn<kPath>(text, converted + start, run, options);
        } else {
          recognised = ApplyCaseRules({converted + start, length}, {}, options);
        }
        if constexpr (kShown) Record(start, start + length, recognised);
      }
      if (openers != 0) return stride * kStride + std::countr_zero(openers);
      if (stride == lastStride) return stop;
    }
  }

  // One byte of code, or the word or the opener that starts there.
  std::size_t CodeStep(std::size_t at) {
    const char c = b_.block[at];
    if (c != '\'') s_.quoteRun = 0;
    switch (c) {
      case '{':
        return OpenComment(State::Lex::BraceComment, at + 1, true);
      case '(':
        if (at + 1 < size_ && b_.block[at + 1] == '*') {
          return OpenComment(State::Lex::StarComment, at + 2, true);
        }
        break;
      case '/':
        if (at + 1 < size_ && b_.block[at + 1] == '/') {
          return OpenComment(State::Lex::LineComment, at + 2, false);
        }
        break;
      case '\'':
        if (HasMultiLineStrings(s_.dialect)) {
          if (s_.quoteRun == 0) s_.runFromCode = true;
          ++s_.quoteRun;
        }
        s_.lex = State::Lex::String;
        s_.quote = '\'';
        s_.mayOpenMultiLine = false;
        return at + 1;
      case '"':
        if (!s_.inAsm) break;
        s_.lex = State::Lex::String;
        s_.quote = '"';
        s_.mayOpenMultiLine = false;
        return at + 1;
      default:
        if (IsWordChar(c)) return Word(at);
    }
    if (s_.inProperty) {
      if (c == '[' || c == '(') ++s_.propertyBrackets;
      if ((c == ']' || c == ')') && s_.propertyBrackets > 0) --s_.propertyBrackets;
      if (c == ';' && s_.propertyBrackets == 0) s_.inProperty = false;
    }
    return at + 1;
  }

  std::size_t OpenComment(State::Lex lex, std::size_t textStart, bool braceOrParen) {
    s_.lex = lex;
    s_.depth = 1;
    s_.braceOrParen = braceOrParen;
    s_.commentText.clear();
    commentFrom_ = textStart;
    return textStart;
  }

  // The comment's text in this block runs from commentFrom_ to `to`, and the block ends there:
  // it is kept as far as it may still be a marker or a directive.
  void KeepCommentText(std::size_t to) {
    const std::size_t room = kLongestMeaningfulComment + 1 - s_.commentText.size();
    s_.commentText.append(b_.block + commentFrom_, std::min(to - commentFrom_, room));
  }

  // The comment's text ends at `to` in this block.
  void CloseComment(std::size_t to) {
    s_.lex = State::Lex::Code;
    std::string_view text(b_.block + commentFrom_, to - commentFrom_);
    if (!s_.commentText.empty()) {  // it began in an earlier block
      KeepCommentText(to);
      text = s_.commentText;
    }
    // Most comments are prose: only "$" or "o" can begin a directive or a marker. (Most begin
    // with a letter or one blank: a loop, not a search.)
    std::size_t first = 0;
    while (first < text.size() &&
           (IsBlank(text[first]) || IsLineEnd(text[first]) || text[first] == '\f'))
      ++first;
    if (first == text.size()) return;
    const char c = text[first];
    if (c != '$' && c != 'o' && c != 'O') return;
    const CommentMeaning meaning = MeaningOfComment(text, s_.braceOrParen, s_.dialect);
    if (meaning.skipping) s_.skipping = *meaning.skipping;
    if (meaning.mode) s_.mode = *meaning.mode;
  }

  std::size_t BraceComment(std::size_t at) {
    const char opener = s_.mode.nestedComments ? '{' : '}';
    for (;;) {
      const std::size_t brace = Find(at, '}', opener);
      if (brace == limit_) {
        KeepCommentText(limit_);
        return limit_;
      }
      if (b_.block[brace] == '{') {
        ++s_.depth;
      } else if (--s_.depth == 0) {
        CloseComment(brace);
        return brace + 1;
      }
      at = brace + 1;
    }
  }

  std::size_t StarComment(std::size_t at) {
    const char opener = s_.mode.nestedComments ? '(' : '*';
    for (;;) {
      const std::size_t pair = Find(at, '*', opener);
      if (pair == limit_) {
        // A "(*" may have taken a held last byte as its star: that byte is passed, not held.
        const std::size_t end = std::max(at, limit_);
        KeepCommentText(end);
        return end;
      }
      // A pair: its second byte is in the block, since a last "(" or "*" is held back.
      const char second = pair + 1 < size_ ? b_.block[pair + 1] : '\0';
      if (b_.block[pair] == '(') {
        if (second == '*') {
          ++s_.depth;
          at = pair + 2;
        } else {
          at = pair + 1;
        }
      } else if (second != ')') {
        at = pair + 1;
      } else if (--s_.depth == 0) {
        CloseComment(pair);
        return pair + 2;
      } else {
        at = pair + 2;
      }
    }
  }

  std::size_t LineComment(std::size_t at) {
    const std::size_t end = LineEndOr(at, '\n');
    if (end == limit_) {
      KeepCommentText(limit_);
    } else {
      CloseComment(end);
    }
    return end;
  }

  // A string in quotes, where no run of quotes may open a multi-line string.
  std::size_t FastString(std::size_t at) {
    const std::size_t end = LineEndOr(at, '\'');
    if (end == limit_) return limit_;
    s_.lex = State::Lex::Code;
    return b_.block[end] == '\'' ? end + 1 : end;
  }

  // One byte of a string, tracking Delphi's runs of quotes: an odd run of three or more (counted
  // from its first quote in code) that only blanks follow to the end of the line opens a
  // multi-line string.
  std::size_t StringStep(std::size_t at) {
    const char c = b_.block[at];
    const bool runs = s_.quote == '\'' && HasMultiLineStrings(s_.dialect);
    if (c == s_.quote) {
      s_.lex = State::Lex::Code;
      s_.mayOpenMultiLine = false;
      if (runs) {
        if (s_.quoteRun == 0) s_.runFromCode = false;
        ++s_.quoteRun;
      }
      return at + 1;
    }
    if (runs && s_.quoteRun > 0) {
      const std::size_t quotes = s_.quoteRun - (s_.runFromCode ? 0 : 1);
      s_.mayOpenMultiLine = quotes >= 3;
      s_.multiLineQuotes = quotes;
    }
    s_.quoteRun = 0;
    if (s_.mayOpenMultiLine) {
      if (IsBlank(c)) return at + 1;
      s_.mayOpenMultiLine = false;
      if (IsLineEnd(c)) {
        s_.lex = State::Lex::MultiLineString;
        s_.phase = State::Phase::InLine;
        return at;
      }
    }
    if (IsLineEnd(c)) {
      s_.lex = State::Lex::Code;
      return at;
    }
    return at + 1;
  }

  // One byte of a multi-line string: it closes at the start of a line, blanks before, with as
  // many quotes as opened it.
  std::size_t MultiLineStep(std::size_t at) {
    using Phase = State::Phase;
    const char c = b_.block[at];
    switch (s_.phase) {
      case Phase::InLine:
        if (IsLineEnd(c)) s_.phase = Phase::LineEnds;
        return at + 1;
      case Phase::LineEnds:
        if (IsLineEnd(c)) return at + 1;
        s_.phase = Phase::Blanks;
        return at;
      case Phase::Blanks:
        if (IsBlank(c)) return at + 1;
        s_.phase = Phase::Quotes;
        s_.quotesCounted = 0;
        return at;
      case Phase::Quotes:
        if (c != '\'') {
          s_.phase = Phase::InLine;
          return at;
        }
        if (++s_.quotesCounted == s_.multiLineQuotes) s_.lex = State::Lex::Code;
        return at + 1;
    }
    return at + 1;
  }

  // The word that starts at `start`: returns where it ends. A word that may go on past the block
  // stops the block before it, or, too long to be known, is decided at once.
  std::size_t Word(std::size_t start) {
    const std::size_t end = WordEnd(start);
    if (end == size_ && !ended_) {
      if (end - start <= longestHeld_) {
        stopped_ = true;
        final_ = start;
        return end;
      }
      s_.inLongWord = true;
    }
    const char before = start > 0 ? b_.block[start - 1] : s_.before;
    const char first = b_.block[start];
    // A number, or an escaped identifier: its letters are its own.
    if ((first >= '0' && first <= '9') || before == '$' || before == '&') return end;
    const std::size_t length = end - start;
    const Role role = s_.inLongWord ? Role::None : RoleOf(b_.block + start, length);
    if (s_.inAsm) {
      if (role == Role::End && before != '@') {
        s_.inAsm = false;
        Spell(start, end, kEndWord);
      }
      return end;
    }
    if (role == Role::Asm) {
      s_.inAsm = true;
      Spell(start, end, kAsmWord);
      return end;
    }
    if (role == Role::Property) {
      s_.inProperty = true;
      s_.propertyBrackets = 0;
    } else if (s_.inProperty && (role == Role::Read || role == Role::Write)) {
      return end;
    }
    if (s_.skipping) return end;
    if (s_.inLongWord) {
      Record(start, end, ApplyCaseRules({b_.converted + start, length}, {}, options_));
      return end;
    }
    const char* word = b_.block + start;
    char* converted = b_.converted + start;
    if (s_.words != nullptr || s_.scopes != nullptr) {
      WordKnowledge known =
          s_.scopes != nullptr ? Scoped(word, start, length) : s_.words->FindPadded(word, length);
      if (!known.spelling.empty()) {
        if (known.objectPascalOnly && !s_.mode.objectPascalWords) known = {};
        Record(start, end, ApplyCaseRules({converted, length}, known, options_));
        return end;
      }
    }
    Record(start, end,
           s_.builtInTable
               ? SpellTableWord(word, converted, std::min(length, kMaskedLengths - 1), options_)
               : ApplyCaseRules({converted, length}, {}, options_));
    return end;
  }

  // What the scopes give the word of `length` at `start` of the block, with its place in the input
  // and whether it follows a "." that is not part of ".."; else what the run's words give it.
  WordKnowledge Scoped(const char* word, std::size_t start, std::size_t length) const {
    const char previous = start >= 1 ? b_.block[start - 1] : s_.before;
    const char beforeThat = start >= 2   ? b_.block[start - 2]
                            : start == 1 ? s_.before
                                         : s_.beforeThat;
    const WordKnowledge scoped = s_.scopes->FindPadded(word, length, s_.consumed + start,
                                                       previous == '.' && beforeThat != '.');
    if (!scoped.spelling.empty() || s_.words == nullptr) return scoped;
    return s_.words->FindPadded(word, length);
  }

  void Spell(std::size_t start, std::size_t end, WordKnowledge knowledge) {
    if (s_.skipping) return;
    Record(start, end, ApplyCaseRules({b_.converted + start, end - start}, knowledge, options_));
  }

  void Record(std::size_t start, std::size_t end, bool recognised) {
    if (!shown_ || !recognised) return;
    b_.recognised[recognisedCount_++] = static_cast<std::uint32_t>(start);
    b_.recognised[recognisedCount_++] = static_cast<std::uint32_t>(end);
  }

  Blocks& b_;
  State& s_;
  const std::size_t size_;
  const bool ended_;
  const CaseOptions options_;
  const bool shown_;
  const std::size_t longestHeld_;
  const WordPath path_;  // how the words are spelled: the processor's widest vectors

  std::size_t limit_ = 0;  // where no token may start: a held last byte
  // Where the word that reaches the end of the block starts, while the input goes on (else the
  // block's size).
  std::size_t tailStart_ = size_;
  // Where the text of the comment in hand begins in this block (0 for one that began before).
  std::size_t commentFrom_ = 0;
  bool stopped_ = false;   // a word at the end is held back...
  std::size_t final_ = 0;  // ...from here
  std::size_t recognisedCount_ = 0;
};

CodeConversion::CodeConversion()
    : blocks_(std::make_unique<Blocks>()), state_(std::make_unique<State>()) {
  static_assert((offsetof(Blocks, converted) - offsetof(Blocks, block)) % 4096 == 2048,
                "the two blocks are half a page apart");
  state_->commentText.reserve(kLongestMeaningfulComment + 1);
}

CodeConversion::~CodeConversion() = default;

void CodeConversion::SetWords(Dialect dialect, const ProjectLookup* words, bool builtInTable) {
  state_->dialect = dialect;
  state_->words = words;
  state_->builtInTable = builtInTable;
}

void CodeConversion::SetScopes(const ScopeResolver* scopes) {
  state_->scopes = scopes;
}

void CodeConversion::SetLevel(VectorLevel level) {
  blocks_->level = level;
}

void CodeConversion::Convert(const ConversionStreams& streams, const CaseOptions& options,
                             std::size_t blockSize) {
  State& s = *state_;
  Blocks& b = *blocks_;
  s.lex = State::Lex::Code;
  s.depth = 0;
  s.mode = InitialMode(s.dialect);
  s.skipping = s.inAsm = s.inProperty = s.inLongWord = s.mayOpenMultiLine = false;
  s.propertyBrackets = 0;
  s.quoteRun = 0;
  s.before = s.beforeThat = 0;
  s.consumed = 0;
  s.commentText.clear();
  // A held-back word must leave room to read more after it.
  const std::size_t longestHeld =
      std::max({kLongestKnownWord, s.words != nullptr ? s.words->Longest() : 0,
                s.scopes != nullptr ? s.scopes->Longest() : 0});
  blockSize = std::max(blockSize, longestHeld + 2);
  const bool shown = static_cast<bool>(streams.show);
  std::size_t held = 0;
  for (bool ended = false; !ended;) {
    const std::size_t got = streams.read(b.block + held, blockSize - held);
    std::size_t size = held + got;
    ended = got == 0;
    std::string_view afterText;
    if (const void* stop = std::memchr(b.block + held, kEndOfText, got)) {
      size = static_cast<std::size_t>(static_cast<const char*>(stop) - b.block);
      afterText = {b.block + size, held + got - size};
      ended = true;
    }
    BlockScanner scanner(b, s, size, ended, options, shown, longestHeld);
    const std::size_t final = scanner.Run();
    if (final > 0) {
      if (shown) streams.show({b.converted, final}, {b.recognised, scanner.RecognisedCount()});
      streams.write({b.block, final}, {b.converted, final});
      s.beforeThat = final >= 2 ? b.block[final - 2] : s.before;
      s.before = b.block[final - 1];
      s.consumed += final;
    }
    if (!afterText.empty() && streams.afterText) streams.afterText(afterText);
    held = size - final;
    std::memmove(b.block, b.block + final, held);
  }
}
