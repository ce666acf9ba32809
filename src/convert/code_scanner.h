// The code-only conversion block by block, for orvelt-fmt: the rules of code_reference_scanner.h
// in constant memory, at the speed of orvelt's own scanner. Each block is classified into bitmasks
// (word characters, the first characters of words that may be names, and the bytes that open a
// string or a comment); the words of code up to each opener are found from the masks and spelled
// as orvelt's scanner spells them, and the end of a comment or a string is searched for sixteen
// bytes at a time. What is rare takes a plainer path, a byte at a time: asm bodies, property
// declarations, skip regions and Delphi's strings.
//
// All that a text's reading depends on is carried from block to block: the comment, string or
// asm body it is in, the nesting depth, the mode, a skip region, the run of quotes that may open
// a multi-line string, the text of the comment in hand (as far as it may still be a marker or a
// directive). A word that runs into the end of a block is held back for the next one, as is a
// last byte that may begin "(*", "*)" or "//".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "convert/case_rules.h"
#include "convert/dialects.h"
#include "convert/project_lookup.h"
#include "convert/scanner.h"
#include "convert/scope_resolver.h"

/// One code-only conversion, with its blocks and its state. Several may run at once, each on its
/// own thread; each is large, so it keeps its blocks on the heap.
class CodeConversion {
 public:
  CodeConversion();
  ~CodeConversion();
  CodeConversion(const CodeConversion&) = delete;
  CodeConversion& operator=(const CodeConversion&) = delete;

  /// Sets the dialect and the words known before the built-in table: a run's project words
  /// merged with its dialect's (ProjectWords::Words with the dialect), none when null; with
  /// `builtInTable`, words they do not know are looked up in the built-in table.
  void SetWords(Dialect dialect, const ProjectLookup* words, bool builtInTable);

  /// Sets the scopes of the inputs it converts next, asked before the words of SetWords with each
  /// word's offset in the input and whether it follows a "." (not ".."); none when null.
  void SetScopes(const ScopeResolver* scopes);

  /// Sets the instructions it classifies with (the processor must run them; by default the
  /// widest it has); tests hold the levels to the same outcome.
  void SetLevel(VectorLevel level);

  /// Converts one whole input from `streams.read` to `streams.write`, starting in code, the
  /// `show` stream seeing the words the case rules recognised. `blockSize` (18 to kBlockSize) is
  /// the size of the reads; tests make it small (it is at least one more than the longest word
  /// a lookup knows).
  void Convert(const ConversionStreams& streams, const CaseOptions& options,
               std::size_t blockSize = kBlockSize);

 private:
  struct Blocks;
  struct State;
  class BlockScanner;

  std::unique_ptr<Blocks> blocks_;
  std::unique_ptr<State> state_;
};
