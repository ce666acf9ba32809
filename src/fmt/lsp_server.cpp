// This file implements the server's dispatch, its documents and the answers made from their
// changed words, over nlohmann-json.
#include "fmt/lsp_server.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "convert/scanner.h"
#include "fmt/changed_words.h"
#include "fmt/checked_output.h"
#include "fmt/file_setup.h"
#include "fmt/input_conversion.h"
#include "fmt/lsp_document.h"
#include "fmt/lsp_transport.h"
#include "fmt/word_report.h"
#include "os/standard_streams.h"

namespace {

using Json = nlohmann::json;

// The error codes of JSON-RPC and of the protocol.
enum ErrorCode : int {
  // JSON-RPC's codes for a bad parse, a bad request, an unknown method and bad parameters, plus
  // the protocol's code for a request sent before initialize.
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kServerNotInitialized = -32002,
};

// The protocol's diagnostic severities: 1 is an error, 3 is information.
enum Severity : int { kError = 1, kInformation = 3 };

constexpr std::string_view kSource = "orvelt-fmt";
constexpr std::string_view kQuickFix = "quickfix";
// A client's "only" list matches this kind by prefix in Wanted.
constexpr std::string_view kFixAll = "source.fixAll";

constexpr std::string_view kMalformedJson = "the message is not JSON";
constexpr std::string_view kNotAMessage = "the message is not a request or a notification";
constexpr std::string_view kNoLength = "a message header without a Content-Length";
constexpr std::string_view kTooLarge = " bytes is larger than the 64 MiB the server takes";
constexpr std::string_view kUnknownMethod = "unknown method ";
constexpr std::string_view kBadParams = "bad parameters: ";
constexpr std::string_view kNotOpen = "the document is not open: ";
constexpr std::string_view kNotInitialized = "the server is not initialized yet";
constexpr std::string_view kShutDown = "the server is shut down";
constexpr std::string_view kFixAllTitle = "Give every word its formal letter case (orvelt-fmt)";

struct Document {
  std::string path;  // empty for a document that is not a file
  std::string text;
  // Kept as raw JSON because the client may leave it out; Publish sends it back only when it is an
  // integer.
  Json version;
};

// What a document's conversion changes, or why it cannot be converted.
struct Findings {
  // Non-empty when the setup refuses the document. Then, as when `excluded` is set, `words` and
  // `starts` stay empty.
  std::string refusal;
  bool excluded = false;
  std::vector<ChangedWord> words;
  // Parallel to `words`: starts[i] is the position of words[i].
  std::vector<TextPosition> starts;  // of the words
};

// Returns -1 for a character that is not a hex digit, which PathOfUri reads as "no escape here".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a file URI ("file:///dir/a%20b.pas"), empty for any other URI.
std::string PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return {};
  uri.remove_prefix(kScheme.size());
  uri.remove_prefix(std::min(uri.find('/'), uri.size()));  // a host, if any
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded, so "%2F" gives byte 2 * 16 + 15 = 47, a
    // '/'. A lone '%' is copied as it is.
    if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 &&
        HexValue(uri[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

Json PositionJson(TextPosition position) {
  return {{"line", position.line}, {"character", position.character}};
}

TextPosition PositionFrom(const Json& json) {
  // at() and get() throw Json::exception on a missing or wrongly typed field; Handle answers that
  // with an invalid-params error.
  return {json.at("line").get<std::size_t>(), json.at("character").get<std::size_t>()};
}

Json RangeJson(TextPosition start, TextPosition end) {
  return {{"start", PositionJson(start)}, {"end", PositionJson(end)}};
}

// The range of a word: it never spans lines, and its letters are one unit each.
Json WordRange(const ChangedWord& word, TextPosition start) {
  return RangeJson(start, {start.line, start.character + word.word.size()});
}

Json Diagnostic(const ChangedWord& word, TextPosition start) {
  return {{"range", WordRange(word, start)},
          {"severity", kInformation},
          {"source", kSource},
          {"code", KindName(word.kind)},
          {"message", FindingMessage(word)}};
}

Json Edit(const ChangedWord& word, TextPosition start) {
  // The new text replaces the word's own range. A conversion keeps lengths, so the edits of
  // different words never overlap.
  return {{"range", WordRange(word, start)}, {"newText", word.spelling}};
}

// Whether a code action of `kind` is among those the client asks for (all when it names none).
bool Wanted(std::string_view kind, const Json& context) {
  // A missing or non-array "only" asks for every kind. A prefix matches only at a dot: "source"
  // matches "source.fixAll", but "source.fix" does not.
  const auto only = context.find("only");
  if (only == context.end() || !only->is_array()) return true;
  for (const Json& asked : *only) {
    if (!asked.is_string()) continue;
    const std::string prefix = asked.get<std::string>();
    if (kind == prefix || kind.starts_with(prefix + ".")) return true;
  }
  return false;
}

class Server {
 public:
  // Holds the command by reference, so the command must outlive the server.
  explicit Server(const FmtCommand& command) : command_(command) {}

  /// Handles one message; false once the client asked the server to exit.
  bool Handle(const std::string& body);

  /// Answers the request `id` with the error `code`.
  void Fail(const Json& id, int code, std::string_view message) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }

  // A shutdown request seen at any point before the end picks FmtUnchanged; ending without one
  // picks FmtChanged.
  int ExitStatus() const { return shutDown_ ? FmtUnchanged : FmtChanged; }

 private:
  void Send(const Json& message) {
    // The replace handler substitutes invalid UTF-8 in strings instead of throwing. Each message
    // is flushed so the client gets it without waiting for more output.
    WriteOutput(FramedMessage(message.dump(-1, ' ', false, Json::error_handler_t::replace)));
    FlushStandardOutput();
  }
  void Respond(const Json& id, Json result) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  }
  void Notify(std::string_view method, Json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  void Dispatch(const std::string& method, const Json& id, bool isRequest, const Json& params);
  Findings Analyse(const Document& document);
  void Publish(const std::string& uri, const Document& document);
  Json Formatting(const Document& document, const Json* range);
  Json CodeActions(const std::string& uri, const Document& document, const Json& params);

  const FmtCommand& command_;
  // One set of engines serves every analysis; Analyse sets it for each document before converting.
  std::unique_ptr<ConversionEngines> conversion_ = std::make_unique<ConversionEngines>();
  std::map<std::string, Document> documents_;  // by URI
  bool initialized_ = false;
  bool shutDown_ = false;
};

Json Capabilities() {
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}}},  // incremental
            {"documentFormattingProvider", true},
            {"documentRangeFormattingProvider", true},
            {"codeActionProvider", {{"codeActionKinds", Json::array({kQuickFix, kFixAll})}}}}},
          {"serverInfo", {{"name", "orvelt-fmt"}, {"version", ORVELT_VERSION}}}};
}

bool Server::Handle(const std::string& body) {
  // With exceptions off, bad JSON becomes a discarded value rather than throwing.
  const Json message = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) {
    Fail(nullptr, kParseError, kMalformedJson);
    return true;
  }
  if (!message.is_object()) {
    Fail(nullptr, kInvalidRequest, kNotAMessage);
    return true;
  }
  // Any "id", even null, makes the message a request that gets an answer.
  const bool isRequest = message.contains("id");
  const Json id = isRequest ? message["id"] : Json(nullptr);
  const auto method = message.find("method");
  if (method == message.end() || !method->is_string()) {
    // A response to a request the server never sends is dropped.
    if (!message.contains("result") && !message.contains("error")) {
      Fail(id, kInvalidRequest, kNotAMessage);
    }
    return true;
  }
  const std::string name = method->get<std::string>();
  // `exit` is obeyed at any time, even before initialize or without a shutdown; the false return
  // ends the serving loop.
  if (name == "exit") return false;
  // Notifications before initialize are dropped without an answer.
  if (!initialized_ && name != "initialize") {
    if (isRequest) Fail(id, kServerNotInitialized, kNotInitialized);
    return true;
  }
  // After shutdown, notifications such as didClose are still handled; only requests are refused.
  if (shutDown_ && isRequest) {
    Fail(id, kInvalidRequest, kShutDown);
    return true;
  }
  // A missing params becomes an empty object, so the at() calls in Dispatch throw inside the try
  // below.
  const Json params = message.contains("params") ? message["params"] : Json::object();
  try {
    Dispatch(name, id, isRequest, params);
  } catch (const Json::exception& error) {
    if (isRequest) {
      Fail(id, kInvalidParams, std::string(kBadParams) + error.what());
    } else {
      ReportError("language server: " + name + ": " + std::string(kBadParams) + error.what());
    }
  }
  return true;
}

void Server::Dispatch(const std::string& method, const Json& id, bool isRequest,
                      const Json& params) {
  if (method == "initialize") {
    initialized_ = true;
    Respond(id, Capabilities());
    return;
  }
  if (method == "shutdown") {
    shutDown_ = true;
    Respond(id, nullptr);
    return;
  }
  if (method == "textDocument/didOpen") {
    const Json& item = params.at("textDocument");
    const std::string uri = item.at("uri").get<std::string>();
    // Opening an already open URI replaces that document. Its version is null when the client
    // sends none.
    Document& document = documents_[uri] = {PathOfUri(uri), item.at("text").get<std::string>(),
                                            item.value("version", Json())};
    Publish(uri, document);
    return;
  }
  const bool aboutADocument = method.starts_with("textDocument/");
  if (!aboutADocument) {
    if (isRequest) Fail(id, kMethodNotFound, std::string(kUnknownMethod) + method);
    return;
  }
  // The URI is read before the method is checked, so an unknown textDocument method without a URI
  // fails with bad parameters instead of method-not-found.
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const auto found = documents_.find(uri);
  const bool known = method == "textDocument/didChange" || method == "textDocument/didClose" ||
                     method == "textDocument/didSave" || method == "textDocument/formatting" ||
                     method == "textDocument/rangeFormatting" ||
                     method == "textDocument/codeAction";
  if (!known) {
    if (isRequest) Fail(id, kMethodNotFound, std::string(kUnknownMethod) + method);
    return;
  }
  if (found == documents_.end()) {
    if (isRequest) {
      Fail(id, kInvalidParams, std::string(kNotOpen) + uri);
    } else {
      ReportError("language server: " + method + ": " + std::string(kNotOpen) + uri);
    }
    return;
  }
  Document& document = found->second;
  if (method == "textDocument/didChange") {
    // Changes apply in order, each to the text the previous one left. A change without a range
    // replaces the whole text.
    for (const Json& change : params.at("contentChanges")) {
      std::string text = change.at("text").get<std::string>();
      if (change.contains("range")) {
        const Json& range = change["range"];
        ReplaceRange(document.text, PositionFrom(range.at("start")), PositionFrom(range.at("end")),
                     text);
      } else {
        document.text = std::move(text);
      }
    }
    document.version = params["textDocument"].value("version", Json());
    Publish(uri, document);
  } else if (method == "textDocument/didClose") {
    // An empty list is published after the close so the client clears the document's diagnostics.
    documents_.erase(found);
    Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}});
  } else if (method == "textDocument/formatting") {
    Respond(id, Formatting(document, nullptr));
  } else if (method == "textDocument/rangeFormatting") {
    Respond(id, Formatting(document, &params.at("range")));
  } else if (method == "textDocument/codeAction") {
    Respond(id, CodeActions(uri, document, params));
  }
}

Findings Server::Analyse(const Document& document) {
  Findings findings;
  FileSetup setup;
  // The same setup the command line runs for the document's path. An empty string means it
  // succeeded.
  findings.refusal = SetUpFile(command_, document.path, document.text, setup);
  findings.excluded = setup.excluded;
  if (!findings.refusal.empty() || findings.excluded) return findings;
  conversion_->Set(setup.settings, setup.lookup.get());
  conversion_->SetScopes(setup.resolver.get());
  const SpellingSources sources(setup.settings.caseOptions, setup.words.get(),
                                setup.resolver.get());
  ChangedWordFinder finder(sources);
  // The callback returns true so the conversion runs to the end; the finder gathers the words
  // whose spelling changes.
  ConvertBytes(document.text, setup.settings.caseOptions, *conversion_,
               [&finder](std::string_view original, std::string_view converted) {
                 finder.Add(original, converted);
                 return true;
               });
  // Clears the scopes so the engines keep no pointer into `setup`, which is destroyed on return.
  conversion_->SetScopes(nullptr);
  findings.words = finder.Finish();
  std::vector<std::size_t> offsets;
  offsets.reserve(findings.words.size());
  for (const ChangedWord& word : findings.words)
    offsets.push_back(word.offset);
  // PositionsOf restarts a line's count whenever an offset goes backwards, so the positions are
  // right in any order, and one pass per line when the offsets ascend.
  findings.starts = PositionMap(document.text).PositionsOf(offsets);
  return findings;
}

void Server::Publish(const std::string& uri, const Document& document) {
  const Findings findings = Analyse(document);
  Json diagnostics = Json::array();
  if (!findings.refusal.empty()) {
    // A refusal is one error at 0:0, since it concerns no word. It comes with no words and so with
    // no edits.
    diagnostics.push_back({{"range", RangeJson({}, {})},
                           {"severity", kError},
                           {"source", kSource},
                           {"message", findings.refusal}});
  }
  for (std::size_t i = 0; i < findings.words.size(); ++i)
    diagnostics.push_back(Diagnostic(findings.words[i], findings.starts[i]));
  Json params = {{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
  if (document.version.is_number_integer()) params["version"] = document.version;
  Notify("textDocument/publishDiagnostics", std::move(params));
}

Json Server::Formatting(const Document& document, const Json* range) {
  const Findings findings = Analyse(document);
  // Without a range, `to` is one past the end so that no word is excluded. With one, only words
  // whose start lies in [from, to) are edited.
  std::size_t from = 0, to = document.text.size() + 1;
  if (range != nullptr) {
    const PositionMap map(document.text);
    from = map.OffsetOf(PositionFrom(range->at("start")));
    to = map.OffsetOf(PositionFrom(range->at("end")));
  }
  Json edits = Json::array();
  for (std::size_t i = 0; i < findings.words.size(); ++i) {
    const ChangedWord& word = findings.words[i];
    if (word.offset >= from && word.offset < to) edits.push_back(Edit(word, findings.starts[i]));
  }
  return edits;
}

Json Server::CodeActions(const std::string& uri, const Document& document, const Json& params) {
  const Findings findings = Analyse(document);
  const PositionMap map(document.text);
  const Json& range = params.at("range");
  const std::size_t from = map.OffsetOf(PositionFrom(range.at("start")));
  const std::size_t to = map.OffsetOf(PositionFrom(range.at("end")));
  const Json context = params.value("context", Json::object());
  Json actions = Json::array();
  if (Wanted(kQuickFix, context)) {
    for (std::size_t i = 0; i < findings.words.size(); ++i) {
      const ChangedWord& word = findings.words[i];
      // The words the range touches, also at a cursor just after one.
      if (word.offset > to || word.offset + word.word.size() < from) continue;
      actions.push_back(
          {{"title", "Spell '" + word.word + "' as '" + word.spelling + "'"},
           {"kind", kQuickFix},
           {"isPreferred", true},
           {"diagnostics", Json::array({Diagnostic(word, findings.starts[i])})},
           {"edit", {{"changes", {{uri, Json::array({Edit(word, findings.starts[i])})}}}}}});
    }
  }
  // Fix-all is offered only when some word would change. Its edits cover every word, whatever the
  // range.
  if (!findings.words.empty() && Wanted(kFixAll, context)) {
    Json edits = Json::array();
    for (std::size_t i = 0; i < findings.words.size(); ++i)
      edits.push_back(Edit(findings.words[i], findings.starts[i]));
    actions.push_back({{"title", kFixAllTitle},
                       {"kind", kFixAll},
                       {"edit", {{"changes", {{uri, std::move(edits)}}}}}});
  }
  return actions;
}

}  // namespace

int ServeLanguageProtocol(const FmtCommand& command, int input) {
  Server server(command);
  MessageReader reader(input);
  for (;;) {
    MessageReader::Result message = reader.Next();
    // Only End and `exit` stop the loop. An oversized or unframed message is answered with a null
    // id, and the server goes on reading.
    switch (message.kind) {
      case MessageReader::Kind::End:
        return server.ExitStatus();
      case MessageReader::Kind::TooLarge:
        server.Fail(nullptr, kInvalidRequest,
                    "a message of " + std::to_string(message.size) + std::string(kTooLarge));
        break;
      case MessageReader::Kind::NoLength:
        server.Fail(nullptr, kParseError, kNoLength);
        break;
      case MessageReader::Kind::Message:
        if (!server.Handle(message.body)) return server.ExitStatus();
        break;
    }
  }
}
