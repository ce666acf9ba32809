// The command line of orvelt-fmt, in the manner of today's Linux tools: the case options -U,
// -F and -R (which may be bundled, as -UF), the modes --check and --diff, --help and --version,
// and FILE arguments anywhere among them; "-" is standard input and "--" ends the options.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/case_rules.h"

enum class FmtMode { Convert, Check, Diff, Help, Version };

struct FmtCommand {
  FmtMode mode = FmtMode::Convert;
  CaseOptions options;
  /// The inputs in order; "-" alone when the command line names none.
  std::vector<std::string> files;
  /// What is wrong with the command line, as one line; empty when nothing is.
  std::string error;
};

/// Reads the arguments after the program name.
FmtCommand ParseFmtCommandLine(std::span<const char* const> args);

/// The text of --help.
extern const std::string_view kFmtUsage;
