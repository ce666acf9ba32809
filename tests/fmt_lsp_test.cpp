// orvelt-fmt --lsp: with a real client, Neovim's, run headless on a scratch project (the files it
// writes must equal what the command line makes of them); then the protocol itself through the
// real binary: the answers to bad input, after which the server goes on, the ends of a session,
// incremental changes in UTF-16 positions, excluded documents and a broken project file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "readme_text.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

using Json = nlohmann::json;

const std::string kA = "PROGRAM A;\nVAR myname: INTEGER;\nBEGIN\n  writeln(myname)\nEND.\n";
const std::string kB = "{ caf\xe9 } PROGRAM B;\r\nBEGIN WRITELN('BEGIN') END.\r\n";
const std::string kC = "PROGRAM C;\nBEGIN\n  WRITELN;\n  WRITELN\nEND.\n";
const std::string kProject = "words = [\"MyName\"]\n";

// What the command line makes of `input` in `dir`, as a filter.
std::string CommandLine(const TempDir& dir, const std::string& input,
                        std::vector<std::string> args = {}) {
  const BinaryResult result =
      RunBinary({.args = std::move(args), .binary = kOrveltFmt, .dir = dir.path(), .input = input});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

TEST(LanguageServer, NeovimsClientFormatsFixesAndWritesAsTheCommandLineDoes) {
  const std::string nvim = FindProgram("nvim");
  if (nvim.empty()) GTEST_SKIP() << "nvim is not installed";
  const TempDir dir;
  dir.Write("orvelt.toml", kProject);
  dir.Write("a.pas", kA);
  dir.Write("b.pas", kB);
  dir.Write("c.pas", kC);
  // The README's configuration, with the server it starts found on PATH.
  dir.Write("init.lua", ReadmeBlockAfter("In Neovim (0.7 and later), in `init.lua`:"));
  const BinaryResult run = RunBinary(
      {.args = {"--headless", "-n", "-i", "NONE", "-u", "init.lua", "-c",
                "luafile " + std::string(ORVELT_SOURCE_DIR) + "/tests/lsp/neovim_client.lua"},
       .binary = nvim,
       .dir = dir.path(),
       .env = {"HOME=" + dir.path(), "XDG_CONFIG_HOME=" + dir / "config",
               "XDG_DATA_HOME=" + dir / "data", "XDG_STATE_HOME=" + dir / "state",
               "XDG_CACHE_HOME=" + dir / "cache", "ORVELT_WORK=" + dir.path(),
               "PATH=" + std::filesystem::path(kOrveltFmt).parent_path().string() +
                   ":/usr/bin:/bin"},
       .timeLimit = 120});
  const std::string notes = dir.Exists("results.txt") ? dir.Read("results.txt") : "";
  ASSERT_EQ(run.status, 0) << notes << run.err;

  // The project file's words are named where the server found them, from the document's path.
  const std::string listed = "'myname' -> 'MyName' (" + dir / "orvelt.toml" + ":1)\n";
  EXPECT_EQ(notes,
            "a.pas 1:0 orvelt-fmt 'PROGRAM' -> 'program' (reserved word)\n"
            "a.pas 2:0 orvelt-fmt 'VAR' -> 'var' (reserved word)\n"
            "a.pas 2:4 orvelt-fmt " +
                listed +
                "a.pas 2:12 orvelt-fmt 'INTEGER' -> 'Integer' (built-in table)\n"
                "a.pas 3:0 orvelt-fmt 'BEGIN' -> 'begin' (reserved word)\n"
                "a.pas 4:2 orvelt-fmt 'writeln' -> 'Writeln' (built-in table)\n"
                "a.pas 4:10 orvelt-fmt " +
                listed +
                "a.pas 5:0 orvelt-fmt 'END' -> 'end' (reserved word)\n"
                // Neovim counts its columns in bytes: the server's UTF-16 positions came out right.
                "changed 3:14 'WRITELN' -> 'Writeln' (built-in table)\n"
                "changed 3:31 'HALT' -> 'Halt' (built-in table)\n"
                "action source.fixAll: Give every word its formal letter case (orvelt-fmt)\n"
                "range edits 1\n"
                "server stopped\n");
  const std::string changedA =
      "PROGRAM A;\nVAR myname: INTEGER;\n"
      "  { \xf0\x9f\x98\x80 \xc3\xa9 } WRITELN('\xf0\x9f\x98\x80'); HALT\n"
      "BEGIN\n  writeln(myname)\nEND.\n";
  EXPECT_EQ(dir.Read("a.pas"), CommandLine(dir, changedA));
  EXPECT_EQ(dir.Read("b.pas"), CommandLine(dir, kB));
  EXPECT_EQ(dir.Read("c.pas"), CommandLine(dir, kC, {"--lines", "3:3"}));
  EXPECT_EQ(dir.Read("c.pas"), "PROGRAM C;\nBEGIN\n  Writeln;\n  WRITELN\nEND.\n");
}

// A session of the protocol: the messages a client sends, framed, then the server's answers.
class Session {
 public:
  Session& Send(const Json& message) { return Raw(message.dump()); }
  Session& Raw(std::string_view body) {
    input_ += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
    return *this;
  }
  Session& Request(int id, std::string_view method, Json params = Json::object()) {
    return Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  Session& Notify(std::string_view method, Json params = Json::object()) {
    return Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  Session& Open(const std::string& path, const std::string& text) {
    return Notify(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", "file://" + path}, {"languageId", "pascal"}, {"version", 1}, {"text", text}}}});
  }
  std::string& input() { return input_; }

  /// Runs the server in `dir` on what was sent; `status` is its exit status.
  std::vector<Json> Run(const std::string& dir, int& status) const {
    const BinaryResult result =
        RunBinary({.args = {"--lsp"}, .binary = kOrveltFmt, .dir = dir, .input = input_});
    status = result.status;
    std::vector<Json> messages;
    std::string_view out = result.out;
    while (!out.empty()) {
      const std::size_t end = out.find("\r\n\r\n");
      EXPECT_TRUE(out.starts_with("Content-Length: ") && end != std::string_view::npos) << out;
      if (end == std::string_view::npos) break;
      const std::size_t length = std::stoul(std::string(out.substr(16, end - 16)));
      messages.push_back(Json::parse(out.substr(end + 4, length)));
      out.remove_prefix(end + 4 + length);
    }
    return messages;
  }

 private:
  std::string input_;
};

Json Doc(const std::string& path) {
  return {{"textDocument", {{"uri", "file://" + path}}}};
}

// The answer to the request `id`.
Json Answer(const std::vector<Json>& messages, int id) {
  for (const Json& message : messages) {
    if (message.contains("id") && message["id"] == id) return message;
  }
  return Json();
}

TEST(LanguageServer, AnswersBadInputWithErrorsAndGoesOn) {
  const TempDir dir;
  const std::string a = dir / "a.pas";
  Session session;
  session.Request(1, "textDocument/formatting", Doc(a))
      .Request(2, "initialize", {{"capabilities", Json::object()}})
      .Notify("initialized")
      .Raw("{\"jsonrpc\": \"2.0\", \"id\": 3, \"method\"")
      .Raw("[1, 2]")
      .Request(4, "workspace/unknownThing")
      .Notify("$/cancelRequest", {{"id", 1}})
      .Notify("unknown/notification")
      .Request(5, "textDocument/formatting", Doc(dir / "never-opened.pas"))
      .Request(6, "textDocument/formatting", {{"options", Json::object()}})
      .Request(7, "textDocument/formatting", {{"textDocument", {{"uri", 7}}}});
  session.input() += "Content-Type: application/vscode-jsonrpc\r\n\r\n{}";
  session.input() += "Content-Length: " + std::to_string((64 << 20) + 1) + "\r\n\r\n";
  session.input().append((64 << 20) + 1, ' ');
  session.Open(a, "BEGIN END.")
      .Request(8, "textDocument/formatting", Doc(a))
      .Request(9, "shutdown")
      .Request(10, "textDocument/formatting", Doc(a))
      .Notify("exit");
  int status = -1;
  const std::vector<Json> messages = session.Run(dir.path(), status);
  EXPECT_EQ(status, 0);

  const auto code = [](const Json& answer) {
    return answer.contains("error") ? answer["error"]["code"].get<int>() : 0;
  };
  EXPECT_EQ(code(Answer(messages, 1)), -32002);
  EXPECT_EQ(Answer(messages, 2)["result"]["capabilities"]["textDocumentSync"]["change"], 2);
  EXPECT_EQ(code(Answer(messages, 4)), -32601);
  EXPECT_EQ(code(Answer(messages, 5)), -32602);
  EXPECT_EQ(code(Answer(messages, 6)), -32602);
  EXPECT_EQ(code(Answer(messages, 7)), -32602);
  EXPECT_EQ(Answer(messages, 8)["result"].size(), 2u) << "the server went on";
  EXPECT_EQ(Answer(messages, 9)["result"], Json());
  EXPECT_EQ(code(Answer(messages, 10)), -32600);
  // The answers without an id, in order: the broken JSON, the array, the header without a
  // length and the message beyond the limit.
  std::vector<int> anonymous;
  for (const Json& message : messages) {
    if (message.contains("error") && message["id"].is_null()) anonymous.push_back(code(message));
  }
  EXPECT_EQ(anonymous, (std::vector<int>{-32700, -32600, -32700, -32600}));
}

TEST(LanguageServer, EndsWithStatusZeroOnlyAfterAShutdown) {
  const TempDir dir;
  const struct {
    bool shutdown, exit;
    int status;
  } cases[] = {{true, true, 0}, {false, true, 1}, {true, false, 0}, {false, false, 1}};
  for (const auto& c : cases) {
    Session session;
    session.Request(1, "initialize");
    if (c.shutdown) session.Request(2, "shutdown");
    if (c.exit) session.Notify("exit").Request(3, "shutdown");  // after exit: never read
    int status = -1;
    const std::vector<Json> messages = session.Run(dir.path(), status);
    EXPECT_EQ(status, c.status) << c.shutdown << c.exit;
    EXPECT_TRUE(Answer(messages, 3).is_null()) << c.shutdown << c.exit;
  }
}

// The offset of a position of the protocol in `text`: lines end at LF, CRLF or CR, characters
// count UTF-16 units (the test's own reading of the rules, to apply the server's edits).
std::size_t OffsetOf(const std::string& text, const Json& position) {
  std::size_t at = 0;
  for (std::size_t line = position["line"]; line > 0 && at < text.size(); ++at) {
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
      --line;
    }
  }
  for (std::size_t units = position["character"]; units > 0; --units) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 4) --units;
    at += length;
  }
  return at;
}

std::string Applied(std::string text, const Json& edits) {
  // From the last to the first, so that each edit's positions still hold.
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    const std::size_t from = OffsetOf(text, (*edit)["range"]["start"]);
    const std::size_t to = OffsetOf(text, (*edit)["range"]["end"]);
    text.replace(from, to - from, (*edit)["newText"].get<std::string>());
  }
  return text;
}

TEST(LanguageServer, FollowsIncrementalChangesInUtf16PositionsAndFormatsAsTheCommandLine) {
  const TempDir dir;
  const std::string a = dir / "a.pas";
  const std::string smile = "\xf0\x9f\x98\x80", e = "\xc3\xa9";
  const std::string opened = "PROGRAM A;\r\n{ " + smile + " } BEGIN\rWRITELN('" + e + "')\nEND.";
  const auto change = [&](int line, int from, int endLine, int to, std::string text) {
    return Json{{"range",
                 {{"start", {{"line", line}, {"character", from}}},
                  {"end", {{"line", endLine}, {"character", to}}}}},
                {"text", std::move(text)}};
  };
  Session session;
  session.Request(1, "initialize").Open(a, opened);
  // After the smile (two units) on line 1, "x " goes before BEGIN; on line 2 " ; halt" after the
  // quote's "é" (one unit); then line 0 from "A;" on, its CRLF and line 1 up to the "x" are
  // replaced, which leaves the line ended by a lone CR as line 1.
  session.Notify(
      "textDocument/didChange",
      {{"textDocument", {{"uri", "file://" + a}, {"version", 2}}},
       {"contentChanges", Json::array({change(1, 7, 1, 7, "x "), change(2, 12, 2, 12, " ; halt"),
                                       change(0, 8, 1, 7, "B; { " + smile + " } ")})}});
  session.Request(2, "textDocument/formatting", Doc(a))
      .Request(3, "textDocument/rangeFormatting",
               {{"textDocument", {{"uri", "file://" + a}}},
                {"range",
                 {{"start", {{"line", 1}, {"character", 0}}},
                  {"end", {{"line", 1}, {"character", 30}}}}}})
      .Request(4, "shutdown")
      .Notify("exit");
  const std::string changed =
      "PROGRAM B; { " + smile + " } x BEGIN\rWRITELN('" + e + "') ; halt\nEND.";
  int status = -1;
  const std::vector<Json> messages = session.Run(dir.path(), status);
  EXPECT_EQ(status, 0);
  const Json formatting = Answer(messages, 2)["result"];
  EXPECT_EQ(Applied(changed, formatting), CommandLine(dir, changed));
  const Json range = Answer(messages, 3)["result"];
  EXPECT_EQ(Applied(changed, range),
            "PROGRAM B; { " + smile + " } x BEGIN\rWriteln('" + e + "') ; Halt\nEND.");
  // The diagnostics of the last version point where the edits do.
  Json last;
  for (const Json& message : messages) {
    if (message.value("method", "") == "textDocument/publishDiagnostics") last = message["params"];
  }
  EXPECT_EQ(last["version"], 2);
  ASSERT_EQ(last["diagnostics"].size(), formatting.size());
  for (std::size_t i = 0; i < formatting.size(); ++i) {
    EXPECT_EQ(last["diagnostics"][i]["range"], formatting[i]["range"]);
    EXPECT_EQ(last["diagnostics"][i]["source"], "orvelt-fmt");
  }
}

TEST(LanguageServer, LeavesAnExcludedDocumentAloneAndShowsABrokenProjectFile) {
  const TempDir dir;
  ::mkdir((dir / "fine").c_str(), 0755);
  ::mkdir((dir / "fine/vendor").c_str(), 0755);
  ::mkdir((dir / "broken").c_str(), 0755);
  dir.Write("fine/orvelt.toml", "exclude = [\"vendor/\"]\n");
  dir.Write("broken/orvelt.toml", "uppercase = true\ncolour = 1\n");
  const std::string excluded = dir / "fine/vendor/x.pas", broken = dir / "broken/x.pas";
  Session session;
  session.Request(1, "initialize").Open(excluded, "BEGIN END.").Open(broken, "BEGIN END.");
  for (const std::string& path : {excluded, broken}) {
    const int base = path == excluded ? 10 : 20;
    session.Request(base, "textDocument/formatting", Doc(path))
        .Request(base + 1, "textDocument/codeAction",
                 {{"textDocument", {{"uri", "file://" + path}}},
                  {"range",
                   {{"start", {{"line", 0}, {"character", 0}}},
                    {"end", {{"line", 0}, {"character", 9}}}}},
                  {"context", {{"diagnostics", Json::array()}}}});
  }
  int status = -1;
  const std::vector<Json> messages = session.Run(dir.path(), status);
  std::vector<Json> published;
  for (const Json& message : messages) {
    if (message.value("method", "") == "textDocument/publishDiagnostics") {
      published.push_back(message["params"]);
    }
  }
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0]["diagnostics"], Json::array());
  ASSERT_EQ(published[1]["diagnostics"].size(), 1u);
  const Json& shown = published[1]["diagnostics"][0];
  EXPECT_EQ(shown["severity"], 1);
  EXPECT_EQ(shown["message"], dir / "broken/orvelt.toml" + ":2: key 'colour': unknown key");
  for (const int id : {10, 11, 20, 21})
    EXPECT_EQ(Answer(messages, id)["result"], Json::array()) << id;
}

}  // namespace

namespace {

TEST(LanguageServer, GivesADocumentTheScopesItsPathGivesIt) {
  // With declared = true, a document sees the units beside its path, and each diagnostic names
  // the declaration that spells its word.
  const TempDir dir;
  dir.Write("orvelt.toml", "declared = true\n");
  dir.Write("shapes.pas", "unit Shapes;\ninterface\nprocedure DrawShape;\nimplementation\nend.\n");
  const std::string path = dir / "main.pas";
  const std::string text = "uses shapes;\nvar count: Byte;\nbegin drawshape; COUNT := 1 end.\n";
  Session session;
  session.Request(1, "initialize")
      .Open(path, text)
      .Request(2, "textDocument/formatting", Doc(path));
  session.Request(3, "shutdown").Notify("exit");
  int status = -1;
  const std::vector<Json> messages = session.Run(dir.path(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Applied(text, Answer(messages, 2)["result"]),
            CommandLine(dir, text, {"--stdin-filename", "main.pas"}));
  std::string shown;
  for (const Json& message : messages) {
    if (message.value("method", "") != "textDocument/publishDiagnostics") continue;
    for (const Json& diagnostic : message["params"]["diagnostics"])
      shown += diagnostic["message"].get<std::string>() + "\n";
  }
  EXPECT_NE(shown.find(dir / "shapes.pas:3"), std::string::npos) << shown;
  EXPECT_NE(shown.find(dir / "main.pas:2"), std::string::npos) << shown;
}

}  // namespace
