// This file implements the framing over the reads of os/descriptor_io.h.
#include "fmt/lsp_transport.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "os/ascii_case.h"
#include "os/descriptor_io.h"

namespace {

constexpr std::string_view kContentLength = "Content-Length";
// A header line longer than this is no header of the protocol.
constexpr std::size_t kLongestHeaderLine = 4096;

}  // namespace

bool MessageReader::Fill() {
  buffer_.erase(0, at_);
  at_ = 0;
  char chunk[65536];
  const ssize_t got = ReadSome(fd_, chunk, sizeof chunk);
  if (got <= 0) return false;
  buffer_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

bool MessageReader::HeaderLine(std::string& line) {
  for (;;) {
    const std::size_t end = buffer_.find('\n', at_);
    if (end != std::string::npos) {
      line.assign(buffer_, at_, end - at_);
      at_ = end + 1;
      if (line.ends_with('\r')) line.pop_back();
      return true;
    }
    if (buffer_.size() - at_ > kLongestHeaderLine) {  // no line end in sight: drop what is there
      line.assign(buffer_, at_, kLongestHeaderLine);
      at_ = buffer_.size();
      return true;
    }
    if (!Fill()) return false;
  }
}

MessageReader::Result MessageReader::Next() {
  Result result;
  std::string line;
  bool sawHeader = false, lengthGiven = false;
  std::size_t length = 0;
  for (;;) {
    if (!HeaderLine(line)) return result;  // Kind::End
    if (line.empty()) {
      if (sawHeader) break;
      continue;  // blank lines between messages
    }
    sawHeader = true;
    // After a message the server could not frame, the next header may follow its body on the
    // same line: the length is looked for anywhere in a line.
    std::string_view field = line;
    for (std::size_t at = 0; at + kContentLength.size() <= field.size(); ++at) {
      if (EqualIgnoringCase(field.substr(at, kContentLength.size()), kContentLength)) {
        field.remove_prefix(at + kContentLength.size());
        break;
      }
    }
    if (field.size() == line.size() || !field.starts_with(':')) continue;
    std::string_view value = field.substr(1);
    while (value.starts_with(' ') || value.starts_with('\t'))
      value.remove_prefix(1);
    while (value.ends_with(' ') || value.ends_with('\t'))
      value.remove_suffix(1);
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    lengthGiven = error == std::errc() && end == value.data() + value.size() && !value.empty();
  }
  if (!lengthGiven) {
    result.kind = Kind::NoLength;
    return result;
  }
  result.size = length;
  if (length > limit_) {
    // Read past the body without keeping it.
    for (std::size_t left = length;;) {
      const std::size_t taken = std::min(left, buffer_.size() - at_);
      at_ += taken;
      left -= taken;
      if (left == 0) break;
      if (!Fill()) return {};
    }
    result.kind = Kind::TooLarge;
    return result;
  }
  while (buffer_.size() - at_ < length) {
    if (!Fill()) return {};
  }
  result.kind = Kind::Message;
  result.body.assign(buffer_, at_, length);
  at_ += length;
  return result;
}

std::string FramedMessage(std::string_view body) {
  return std::string(kContentLength) + ": " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}
