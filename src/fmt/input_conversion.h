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

/// An input open for reading, a named file or standard input ("-"); closes it unless it is
/// standard input.
class OpenInput {
 public:
  explicit OpenInput(const std::string& path);
  ~OpenInput();
  OpenInput(const OpenInput&) = delete;
  OpenInput& operator=(const OpenInput&) = delete;

  /// The descriptor, -1 when the open failed.
  int fd() const { return fd_; }
  /// The errno of a failed open, 0 when none.
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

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

/// Converts the input `name` ("-" for standard input) with `options` in `conversion`, as
/// ConvertDescriptor does. Returns the reason of a failure to open or read it, empty when none.
std::string ConvertInput(std::string_view name, const CaseOptions& options, Conversion& conversion,
                         const ConvertedPiece& take);

/// The input's name as messages show it: "standard input" for "-".
std::string_view InputSubject(std::string_view name);
