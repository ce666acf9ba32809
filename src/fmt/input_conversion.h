// One input of orvelt-fmt, a named file, an open descriptor or standard input, run through a
// conversion engine in constant memory (the code-only one, or orvelt's with --classic): each piece
// of converted text comes paired with the original bytes it was made from (from a Ctrl-Z on, the
// bytes as they are), so that a caller can print the conversion, compare it with the original, diff
// it or write it elsewhere, and stop once it has seen enough.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "convert/case_rules.h"
#include "convert/code_scanner.h"
#include "convert/project_lookup.h"
#include "convert/scanner.h"
#include "fmt/settings.h"

/// Receives the next `original` bytes and what they were converted to, of the same length; from
/// a Ctrl-Z on, the two are the same bytes, kept as they are. Returns false to stop: nothing more
/// of the input is read then.
using ConvertedPiece = std::function<bool(std::string_view original, std::string_view converted)>;

/// The engines one thread converts with, each with its buffers, and what they convert by: the
/// code-only conversion, and orvelt's (--classic). Large: keep them on the heap.
class ConversionEngines {
 public:
  /// Sets what the conversions after it follow: the settings' dialect and whether they are
  /// orvelt's (--classic), and the run's words (its project words with its dialect's; none when
  /// null).
  void Set(const FmtSettings& settings, const ProjectLookup* words);

  /// Sets the scopes of the inputs converted next (none when null): asked before the run's words.
  void SetScopes(const ScopeResolver* scopes);
  /// The scopes set; none when null.
  const ScopeResolver* Scopes() const { return scopes_; }

  /// Converts one input from `streams` with the engine that Set chose.
  void Convert(const ConversionStreams& streams, const CaseOptions& options);

 private:
  CodeConversion codeOnly_;
  std::unique_ptr<Conversion> classic_ = std::make_unique<Conversion>();
  bool isClassic_ = false;
  const ScopeResolver* scopes_ = nullptr;
};

/// Converts what `fd` holds from its offset to its end with `options` in `engines`, handing every
/// byte of it to `take` in order until `take` stops. Returns the errno of a failed read, 0 when
/// none; after a failure `take` may have seen a part of the input.
int ConvertDescriptor(int fd, const CaseOptions& options, ConversionEngines& engines,
                      const ConvertedPiece& take);

/// Converts the bytes `text` as ConvertDescriptor converts those of a file.
void ConvertBytes(std::string_view text, const CaseOptions& options, ConversionEngines& engines,
                  const ConvertedPiece& take);

/// The input's name as messages and listings show it: "standard input" for "-", and a name
/// quoted where it holds control characters (os/quoted_name.h).
std::string InputSubject(std::string_view name);
