// This file implements the conversion of one input over read(2) and the engine's block scanner.
#include "fmt/input_conversion.h"

#include <algorithm>
#include <cerrno>

#include "os/descriptor_io.h"
#include "os/quoted_name.h"

namespace {

// Converts what `read` gives, as ConvertDescriptor describes; `read` fills up to `capacity` bytes
// and returns how many, 0 at the end.
void ConvertReads(const std::function<std::size_t(char*, std::size_t)>& read,
                  const CaseOptions& options, ConversionEngines& engines,
                  const ConvertedPiece& take) {
  bool stopped = false;
  bool ended = false;  // a read found the end: nothing is asked for after it
  const auto readUnlessStopped = [&](char* buffer, std::size_t capacity) -> std::size_t {
    if (stopped || ended) return 0;
    const std::size_t got = read(buffer, capacity);
    ended = got == 0;
    return got;
  };
  // From a Ctrl-Z on, the rest is kept as it is, so that no byte of the input is lost.
  const auto keep = [&](std::string_view bytes) {
    if (!stopped) stopped = !take(bytes, bytes);
  };
  engines.Convert({.read = readUnlessStopped,
                   .write =
                       [&](std::string_view original, std::string_view converted) {
                         if (!stopped) stopped = !take(original, converted);
                       },
                   .afterText = keep},
                  options);
  char rest[kBlockSize];
  for (std::size_t got; (got = readUnlessStopped(rest, sizeof rest)) > 0;)
    keep({rest, got});
}

}  // namespace

void ConversionEngines::Set(const FmtSettings& settings, const ProjectLookup* words) {
  isClassic_ = settings.classic;
  // A dialect with tables of its own has them among the words.
  const bool builtInTable = UsesBuiltInTable(settings.dialect) || words == nullptr;
  codeOnly_.SetWords(settings.dialect, words, builtInTable);
  classic_->projectWords = words;
  classic_->builtInTable = builtInTable;
}

void ConversionEngines::SetScopes(const ScopeResolver* scopes) {
  scopes_ = scopes;
  codeOnly_.SetScopes(scopes);
  classic_->scopes = scopes;
}

void ConversionEngines::Convert(const ConversionStreams& streams, const CaseOptions& options) {
  if (isClassic_) {
    ConvertStream(*classic_, streams, options);
  } else {
    codeOnly_.Convert(streams, options);
  }
}

int ConvertDescriptor(int fd, const CaseOptions& options, ConversionEngines& engines,
                      const ConvertedPiece& take) {
  int error = 0;
  // Reads up to `capacity` bytes; 0 at the end of the input and after a failure.
  const auto read = [&](char* buffer, std::size_t capacity) -> std::size_t {
    if (error != 0) return 0;
    const ssize_t got = ReadSome(fd, buffer, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    error = errno;
    return 0;
  };
  ConvertReads(read, options, engines, take);
  return error;
}

void ConvertBytes(std::string_view text, const CaseOptions& options, ConversionEngines& engines,
                  const ConvertedPiece& take) {
  ConvertReads(
      [&text](char* buffer, std::size_t capacity) {
        const std::size_t size = std::min(capacity, text.size());
        text.copy(buffer, size);
        text.remove_prefix(size);
        return size;
      },
      options, engines, take);
}

std::string InputSubject(std::string_view name) {
  return name == kStandardInputName ? "standard input" : QuoteName(name);
}
