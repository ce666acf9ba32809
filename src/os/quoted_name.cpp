// This file implements the quoting of names over the UTF-8 sequences of os/utf8.h.
#include "os/quoted_name.h"

#include <algorithm>

#include "os/utf8.h"

namespace {

// How many bytes at the start of `text` stand for themselves (a readable character, 0 when the
// first byte must be escaped).
std::size_t PlainLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x20 || lead == 0x7F || lead == '"' || lead == '\\') return 0;
  if (lead < 0x80) return 1;
  const std::size_t length = Utf8SequenceLength(text, 0);
  if (length == 1) return 0;  // a byte that starts no well-formed sequence
  // U+0080 to U+009F, the C1 controls, which some terminals obey.
  if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) return 0;
  return length;
}

// Appends the C escape of `byte`.
void AppendEscape(std::string& out, unsigned char byte) {
  constexpr std::string_view kLetters = "abtnvfr";  // for the bytes 7 to 13
  out += '\\';
  if (byte >= 7 && byte <= 13) {
    out += kLetters[byte - 7];
  } else if (byte == '"' || byte == '\\') {
    out += static_cast<char>(byte);
  } else {
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
  }
}

}  // namespace

std::string QuoteName(std::string_view name) {
  bool plain = true;
  for (std::string_view rest = name; plain && !rest.empty();) {
    const std::size_t length = PlainLength(rest);
    plain = length > 0;
    rest.remove_prefix(std::min(length, rest.size()));
  }
  if (plain) return std::string(name);
  std::string quoted = "\"";
  while (!name.empty()) {
    const std::size_t length = PlainLength(name);
    if (length == 0) {
      AppendEscape(quoted, static_cast<unsigned char>(name[0]));
      name.remove_prefix(1);
    } else {
      quoted += name.substr(0, length);
      name.remove_prefix(length);
    }
  }
  quoted += '"';
  return quoted;
}
