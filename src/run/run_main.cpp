// This file implements the run flow of the command line.
#include "run/run_main.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "convert/word_listing.h"
#include "files/process_files.h"
#include "files/processed_names.h"
#include "os/process.h"
#include "run/exit_status.h"

namespace {

// BuildParamLine cuts the joined arguments to this many characters, so an option or file name past
// that point is never seen by RemoveOptions or CountParams.
constexpr std::size_t kLongestParamLine = 255;
constexpr char kBell = '\a';

// One piece of the usage screen in its colour; a row with newline false lets the next row go on
// the same line, as " ORVELT ..." follows "Usage:".
struct UsageRow {
  Colour colour;
  bool newline;
  std::string_view text;
};

constexpr std::array<UsageRow, 22> kUsage = {{
    {ColourHeading, false, "Usage:"},
    {ColourNormal, true, " ORVELT <options> <drive><path>filename<.ext> <options>"},
    {ColourNormal, true, "        < ... > denotes optional parameter"},
    {ColourNormal, true, "        if <.ext> is not specified .pas is assumed"},
    {ColourNormal, true, "        Note: Wildcards (*,?) are also allowed"},
    {ColourHeading, true, "Options:"},
    {ColourNormal, true, " -L --  (List) shows a listing of the words currently"},
    {ColourNormal, true, "        recognized by this program after any other operation."},
    {ColourNormal, true, " -Q --  (Quiet) suppresses the program listing."},
    {ColourNormal, true, " -U --  (Uppercase) convert all reserved words to"},
    {ColourNormal, true, "        uppercase, e.g. program ==> PROGRAM (the rest as usual)."},
    {ColourNormal, true, " -R --  (Reserved) Used in combination with -F below.  Reserved"},
    {ColourNormal, true, "        words will also be affected by the -F option below."},
    {ColourNormal, true,
     " -F --  (First) CAP the first letter of non-reserved words (unless -R is used)."},
    {ColourNormal, true,
     " -D --  (Delete .old) will delete the .old version if operation was successful."},
    {ColourNormal, true,
     "Purpose: Changes Turbo Pascal 5.5 Source programs by altering each word's"},
    {ColourNormal, true,
     "         case into its formal case for all reserved words as well as all other"},
    {ColourNormal, true,
     "         known identifiers.  The original file will be saved under the same"},
    {ColourNormal, true,
     "         name but with the extension \".old\". If a file with that name exists,"},
    {ColourNormal, true,
     "         it will be replaced.  All occurrences of the known identifiers will be"},
    {ColourNormal, true,
     "         affected.  NOTE: Comments within \"{\" and \"}\" and strings are NOT"},
    {ColourNormal, true, "         affected.  Comments within \"(*\" and \"*)\" ARE affected."},
}};

// Both refusals sound the bell before the message and end through EndProcess, so the exit hooks
// run and the exit status tells the two cases apart.
[[noreturn]] void RefuseUnknownOption(char letter) {
  ConsoleWrite(std::string{kBell} + "Unknown option \"-" + letter + "\".  Try ORVELT for help.");
  ConsoleNewLine();
  EndProcess(ExitUnknownOption);
}

[[noreturn]] void RefuseTooManyParameters() {
  ConsoleWrite(std::string{kBell} + "ERROR: Too many parameters.  Please try again.");
  ConsoleNewLine();
  EndProcess(ExitTooManyParameters);
}

}  // namespace

// The year shown is the first four characters of kReleaseDate.
void ShowBanner() {
  ConsoleNewLine();
  SetColour(ColourHeading);
  ConsoleWrite("ORVELT v");
  ConsoleWrite(kVersion);
  ConsoleWrite("  Formal word case for Turbo Pascal 5.5 sources, ");
  ConsoleWrite(kReleaseDate.substr(0, 4));
  ConsoleNewLine();
  SetColour(ColourNormal);
  ConsoleNewLine();
}

void ListWords() {
  // From here on the console is plain standard output, also for the termination guard.
  SwitchToPlainOutput();
  ConsoleWrite(WordListing(ConsoleWidth()));
  ConsoleFlush();
}

// Never returns: the usage screen ends the run with ExitSuccess.
void ShowUsage() {
  for (const UsageRow& row : kUsage) {
    SetColour(row.colour);
    ConsoleWrite(row.text);
    if (row.newline) ConsoleNewLine();
  }
  EndProcess(ExitSuccess);
}

// Each argument is followed by one space, so the spaces count the arguments: "-Q" and "prog" give
// "-Q prog ", with two spaces.
std::string BuildParamLine(std::span<const char* const> args) {
  std::string line;
  for (const char* arg : args) {
    line += arg;
    line += ' ';
  }
  if (line.size() > kLongestParamLine) line.resize(kLongestParamLine);
  return line;
}

// Each '-' in the line starts an option. The first letter that SetOption rejects is returned, with
// the line as it stands at that point; nullopt is returned once no '-' remains.
std::optional<char> RemoveOptions(std::string& paramLine, RunOptions& options) {
  for (std::size_t dash; (dash = paramLine.find('-')) != std::string::npos;) {
    // A line cut at 255 characters can end in "-": the space that followed it was cut.
    const char letter = dash + 1 < paramLine.size() ? paramLine[dash + 1] : ' ';
    if (!SetOption(letter, options)) return letter;
    // Erases the dash, its letter and the space after them, so "-Q prog " becomes "prog ". At the
    // end of a cut line, erase stops at the end of the line.
    paramLine.erase(dash, 3);
  }
  return std::nullopt;
}

// After RemoveOptions only the file arguments keep their spaces, so "prog " counts as 1.
int CountParams(std::string_view paramLine) {
  return static_cast<int>(std::ranges::count(paramLine, ' '));
}

void RunMain(std::span<const char* const> args) {
  ShowBanner();
  ClearProcessedNames();
  RunOptions options;
  std::string paramLine = BuildParamLine(args);
  if (const std::optional<char> unknown = RemoveOptions(paramLine, options)) {
    RefuseUnknownOption(*unknown);
  }
  const int params = CountParams(paramLine);
  // With no file, -L alone skips the usage screen, which would end the process, so only the
  // listing follows.
  if (params == 0 && !options.OptList) ShowUsage();
  if (params >= 2) RefuseTooManyParameters();
  if (params == 1) {
    if (options.OptQuiet) {
      ConsoleWrite("Working...");
      ConsoleFlush();  // the conversion may take a while
    }
    ProcessFiles(paramLine, options);
    if (options.OptQuiet) {
      // Ten backspaces move back over "Working...", and the ten characters of "Done!     " cover
      // it completely.
      ConsoleWrite("\b\b\b\b\b\b\b\b\b\bDone!     ");
      ConsoleNewLine();
    }
    ConsoleNewLine();
  }
  // The listing comes last, after any conversion, as the usage text promises for -L.
  if (options.OptList) ListWords();
}
