// The framing of the language server's messages on a byte stream, as the Language Server Protocol
// has it: a header of "Name: value" lines ended by CRLF (Content-Length is the one that counts),
// an empty line, then the body of that many bytes. A message larger than a limit is read past
// without being kept, so that a client's mistake costs no memory and the next message is found.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The largest body the server takes: a Pascal source of some ten million lines.
inline constexpr std::size_t kLargestMessage = std::size_t{64} << 20;

class MessageReader {
 public:
  enum class Kind {
    Message,   ///< A body, in `body`.
    TooLarge,  ///< A body beyond the limit, read past; `size` is its length.
    NoLength,  ///< A header without a valid Content-Length: no body can be found.
    End,       ///< The stream ended (or failed) before another message.
  };
  struct Result {
    Kind kind = Kind::End;
    std::string body;
    std::size_t size = 0;
  };

  /// Reads messages from the descriptor `fd`, each body at most `limit` bytes.
  explicit MessageReader(int fd, std::size_t limit = kLargestMessage) : fd_(fd), limit_(limit) {}

  /// The next message.
  Result Next();

 private:
  // Reads more of the stream into the buffer; false at its end or on a failure.
  bool Fill();
  // The next header line, without its line end; false when the stream ends first.
  bool HeaderLine(std::string& line);

  int fd_;
  std::size_t limit_;
  std::string buffer_;  // read and not yet taken, from `at_` on
  std::size_t at_ = 0;
};

/// The body `body` framed for the stream: its header, an empty line and the body.
std::string FramedMessage(std::string_view body);
