// This file implements the quoting of names with a UTF-8 decoder that knows the C1 controls.
#include "os/quoted_name.h"

#include <algorithm>

namespace {

// The length of the UTF-8 sequence at the start of `text`, 0 when it is not one (overlong forms
// and surrogates included).
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// How many bytes at the start of `text` stand for themselves (a readable character, 0 when the
// first byte must be escaped).
std::size_t PlainLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x20 || lead == 0x7F || lead == '"' || lead == '\\') return 0;
  const std::size_t length = Utf8SequenceLength(text);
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
