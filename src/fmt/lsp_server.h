// The language server, `orvelt-fmt --lsp`: the Language Server Protocol 3.17 over standard input
// and output, so that every editor with a client formats Pascal with orvelt-fmt and shows what it
// would change. It holds the documents the client opens, kept in step by incremental changes, and
// converts each exactly as the command line converts that file: the same setup for the document's
// path (project file, excludes, word lists, dialect, declarations) and the same conversion. On
// open and change it publishes one diagnostic per word whose spelling would change; formatting
// returns one edit per changed word, range formatting those of the words that start in the range,
// and code actions fix one word or all of them. An excluded document gets nothing; a project file
// that cannot be read is one diagnostic, never an edit. Bad input gets a JSON-RPC error and the
// server goes on; `shutdown` then `exit` ends it.
#pragma once

#include "fmt/command_line.h"

/// Serves the protocol on the descriptor `input` and standard output until `exit` or the end of
/// the input; returns the exit status: 0 when a shutdown request came first, else 1.
int ServeLanguageProtocol(const FmtCommand& command, int input);
