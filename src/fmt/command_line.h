// The command line of orvelt-fmt, read with CLI11: the case options -U, -F and -R (bundled as
// -UF if wished), one mode of -c/--check, -d/--diff and -w/--write, -j N, --files-from FILE with
// -0, --config FILE or --no-config, the project words (--declared, --words FILE, --dialect NAME,
// --list-words), and PATH arguments anywhere among them; "-" is standard input and "--" ends the
// options. It fills in what the command line says of the settings and which project file to read;
// the entry completes the settings from that file.
#pragma once

#include <span>
#include <string>

#include "fmt/settings.h"

/// What the command line asks for besides the settings.
enum class FmtAction { Run, Help, Version, Refuse };

struct FmtCommand {
  FmtAction action = FmtAction::Run;
  std::string text;  ///< The help or version text, or the reason a command line is refused.
  FmtSettings settings;
  std::string configFile;  ///< --config FILE; empty when not given.
  bool noConfig = false;   ///< --no-config: read no project file.
  bool jobsGiven = false;  ///< Whether -j was given (else the caller picks the default).
  bool lsp = false;        ///< --lsp: serve the language server protocol instead of a run.
};

/// Reads the arguments after the program's name.
FmtCommand ParseFmtCommandLine(std::span<const char* const> args);

/// The usage lines (without a last line end), for a command line that gives nothing to do.
std::string FmtUsage();
