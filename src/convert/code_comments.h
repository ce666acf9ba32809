// What a comment means to the code-only conversion, which keeps every comment's bytes but reads
// two kinds of them: the markers of a skip region (`orvelt-fmt: off` and `orvelt-fmt: on`, alone
// in a comment but for blanks, in any letter case as Pascal's words are), and Free Pascal's
// directive `{$mode NAME}`. Both scanners of the
// code-only conversion ask this, so that they read comments alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "convert/dialects.h"

/// The longest text a comment may hold and still be a marker or a mode directive: a scanner that
/// reads a text in blocks keeps no more of a comment than this.
inline constexpr std::size_t kLongestMeaningfulComment = 256;

/// What the conversion does after a comment.
struct CommentMeaning {
  std::optional<bool> skipping = {};  ///< Set by a marker: whether words keep their letters now.
  std::optional<LanguageMode> mode = {};  ///< Set by a mode directive: the mode from here on.
};

/// The meaning of the comment whose text between its delimiters is `text`, in `dialect`;
/// `braceOrParen` for `{ }` and `(* *)`, the forms a directive may take. A text longer than
/// kLongestMeaningfulComment means nothing.
CommentMeaning MeaningOfComment(std::string_view text, bool braceOrParen, Dialect dialect);
