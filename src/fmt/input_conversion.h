// One input of orvelt-fmt, a named file, an open descriptor or standard input, run through the
// conversion engine in constant memory: each piece of converted text comes paired with the
// original bytes it was made from (from a Ctrl-Z on, the bytes as they are), so that a caller can
// print the conversion, compare it with the original, diff it or write it elsewhere, and stop
// once it has seen enough.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "convert/case_rules.h"
#include "convert/scanner.h"
#include "fmt/settings.h"

/// Receives the next `original` bytes and what they were converted to, of the same length; from
/// a Ctrl-Z on, the two are the same bytes, kept as they are. Returns false to stop: nothing more
/// of the input is read then.
using ConvertedPiece = std::function<bool(std::string_view original, std::string_view converted)>;

/// Converts what `fd` holds from its offset to its end with `options` in `conversion`, handing
/// every byte of it to `take` in order until `take` stops. Returns the errno of a failed read, 0
/// when none; after a failure `take` may have seen a part of the input.
int ConvertDescriptor(int fd, const CaseOptions& options, Conversion& conversion,
                      const ConvertedPiece& take);

/// Converts the bytes `text` as ConvertDescriptor converts those of a file.
void ConvertBytes(std::string_view text, const CaseOptions& options, Conversion& conversion,
                  const ConvertedPiece& take);

/// The input's name as messages and listings show it: "standard input" for "-", and a name
/// quoted where it holds control characters (os/quoted_name.h).
std::string InputSubject(std::string_view name);
