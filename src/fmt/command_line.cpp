// This file implements the reading of the command line over CLI11, which also makes the help.
#include "fmt/command_line.h"

#include <CLI/CLI.hpp>
#include <vector>

#include "convert/case_rules.h"
#include "convert/dialects.h"

namespace {

// Shared by the help, as its usage line, and by FmtUsage.
constexpr const char* kSynopsis =
    "Usage: orvelt-fmt [-U] [-F] [-R] [-c|--check [-z] | -d|--diff | -w|--write] [-j N]\n"
    "                  [--quiet | --verbose]\n"
    "                  [--files-from FILE [-0] | --stdin-filename PATH] [--no-ignore]\n"
    "                  [--config FILE | --no-config]\n"
    "                  [--dialect NAME] [--classic] [--declared] [--declared-in DIR]...\n"
    "                  [--words FILE]... [--list-words]\n"
    "                  [--lines A:B]... [--changed | --changed-since REV]\n"
    "                  [--report text|json|github|sarif] [PATH...]\n"
    "       orvelt-fmt --lsp [-U] [-F] [-R] [--config FILE | --no-config] [--declared]\n"
    "                  [--declared-in DIR]... [--words FILE]... [--dialect NAME] [--classic]\n";

// Printed in the help right after the synopsis, through FmtFormatter::make_usage.
constexpr const char* kDescription =
    "Gives every known word in the code of Pascal sources its formal letter case: reserved words\n"
    "in lower case, standard names as the dialect spells them (Writeln, TextColor). Only the\n"
    "code's words change: comments of all three forms, compiler directives, strings, the bodies\n"
    "of asm blocks, numbers ($FF, 1E5), read and write in property declarations, and regions\n"
    "between comments \"orvelt-fmt: off\" and \"orvelt-fmt: on\" keep every byte. --classic\n"
    "converts as orvelt does instead.\n"
    "Each PATH is a file or a directory, walked for .pas .pp .inc .dpr .dpk .lpr files; without\n"
    "PATH, or for \"-\", standard input is converted to standard output. Without a mode each\n"
    "file's conversion goes to standard output. The project file orvelt.toml is looked up from\n"
    "the current directory upward.";

// The refusal a --lines value gets when ParseLineRange rejects it.
constexpr std::string_view kBadLineRange = "not A:B, two line numbers from 1 with A <= B";

// The status values are written out here as well as being returned by the entry.
constexpr const char* kFooter =
    "Exit status: 0 when done (with --check or --diff: nothing to change), 1 when --check or\n"
    "--diff found something to change, 2 after an error.";

// CLI11's help with the synopsis of orvelt-fmt as its usage line.
class FmtFormatter : public CLI::Formatter {
 public:
  // Replaces CLI11's generated usage with the synopsis followed by the description, ending in one
  // line feed.
  std::string make_usage(const CLI::App*, std::string) const override {
    return std::string(kSynopsis) + kDescription + "\n";
  }
  // Empty, since make_usage already prints the description; this keeps CLI11's description section
  // from showing.
  std::string make_description(const CLI::App*) const override { return {}; }
};

// Help text for each case-option letter; a letter not listed gets an empty string.
std::string CaseOptionHelp(char letter) {
  switch (letter) {
    case 'F':
      return "capitalise the first letter of every word that is not reserved";
    case 'R':
      return "with -F, capitalise the first letter of reserved words too";
    case 'U':
      return "reserved words in upper case";
  }
  return {};
}

}  // namespace

// Only the synopsis and a pointer to --help, for a run that was given nothing to do.
std::string FmtUsage() {
  return std::string(kSynopsis) + "Without PATH it converts standard input; see orvelt-fmt --help.";
}

// Binds every option to a field of `command`, parses, and maps CLI11's help, version and error
// exceptions to the action and text of the result; only a successful parse sets the mode and the
// derived settings.
FmtCommand ParseFmtCommandLine(std::span<const char* const> args) {
  FmtCommand command;
  FmtSettings& settings = command.settings;
  CLI::App app("", "orvelt-fmt");
  app.formatter(std::make_shared<FmtFormatter>());
  app.footer(kFooter);
  app.set_help_flag("-h,--help", "show this help and end");
  app.set_version_flag("--version", "orvelt-fmt " + std::string(ORVELT_VERSION),
                       "show the version and end");
  // Each letter is bound through a member pointer into the case options, so the flags follow
  // kCaseOptionLetters; CLI11 accepts such one-letter flags bundled, as in -UF.
  for (const CaseOptionLetter& option : kCaseOptionLetters) {
    app.add_flag(std::string("-") + option.letter, settings.caseOptions.*option.flag,
                 CaseOptionHelp(option.letter));
  }
  // The modes stay separate flags until the end; the exclusions below let at most one of them be
  // true.
  bool check = false, diff = false, write = false;
  CLI::Option* checkFlag =
      app.add_flag("-c,--check", check, "print the path of each file the conversion would change");
  CLI::Option* diffFlag =
      app.add_flag("-d,--diff", diff, "print a unified diff of what the conversion would change");
  CLI::Option* writeFlag =
      app.add_flag("-w,--write", write, "rewrite each file the conversion changes, safely");
  // Refused by CLI11 unless --check is given too.
  app.add_flag("-z", settings.nulListing,
               "with --check, end each path with a NUL byte instead of a line feed, unquoted")
      ->needs(checkFlag);
  // CLI11 records each exclusion on both options, so these two calls cover all three pairs of
  // modes.
  checkFlag->excludes(diffFlag, writeFlag);
  diffFlag->excludes(writeFlag);
  CLI::Option* quiet =
      app.add_flag("--quiet", settings.quiet, "print nothing on standard error but errors");
  app.add_flag("--verbose", settings.verbose,
               "name each file and what came of it on standard error")
      ->excludes(quiet);
  // Values outside 1 to 1024 are refused; given more than once, the last one counts.
  CLI::Option* jobs =
      app.add_option("-j,--jobs", settings.jobs,
                     "convert N files at once (default: the processors this process may use)")
          ->type_name("N")
          ->check(CLI::Range(1u, 1024u))
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  CLI::Option* filesFrom = app.add_option("--files-from", settings.filesFrom,
                                          "read more paths from FILE (\"-\": standard input)")
                               ->type_name("FILE");
  app.add_flag("--no-ignore", settings.noIgnore,
               "in a git work tree, walk also what git ignores (.gitignore, .git/info/exclude)");
  // Cannot be combined with --files-from.
  app.add_option("--stdin-filename", settings.stdinFilename,
                 "standard input is the file PATH: its project file, excludes and name")
      ->type_name("PATH")
      ->excludes(filesFrom);
  // Refused unless --files-from is given.
  app.add_flag("-0", settings.nulSeparated, "the paths of --files-from end with NUL bytes")
      ->needs(filesFrom);
  CLI::Option* config =
      app.add_option("--config", command.configFile, "read FILE as the project file")
          ->type_name("FILE");
  // A command line with both --config and --no-config is refused.
  app.add_flag("--no-config", command.noConfig, "read no project file")->excludes(config);
  app.add_flag("--declared", settings.declared,
               "spell each name as the declaration it stands for spells it: in its routine, its "
               "file, its include files and the units it uses");
  // Each occurrence takes exactly one value, so a word after it goes to PATH; repeats accumulate.
  app.add_option("--declared-in", settings.declaredIn,
                 "read the units and include files of library sources in DIR, never converted "
                 "(repeatable; implies --declared)")
      ->type_name("DIR")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--words", settings.wordFiles,
                 "read spellings from FILE, one per line (repeatable; they win over all else, "
                 "also over the project file's words)")
      ->type_name("FILE")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  std::string dialect;
  // The validator refuses an unknown name while parsing, so FindDialect always finds the dialect
  // when the result is filled in at the end.
  CLI::Option* dialectOption =
      app.add_option("--dialect", dialect,
                     "the Pascal of the sources: tp55 (the default), tp7, fpc or delphi")
          ->type_name("NAME")
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
          ->check(CLI::Validator(
              [](const std::string& name) {
                return FindDialect(name) ? std::string() : "'" + name + "' " + UnknownDialect();
              },
              ""));
  app.add_flag("--classic", settings.classic,
               "convert as orvelt does: words in (* *) comments and asm bodies too");
  app.add_flag("--list-words", settings.listWords,
               "list each spelling the run's words take, where it comes from and how many uses "
               "it changes in how many files, and convert nothing");
  std::vector<std::string> lines;
  // Each value is checked here and parsed again after the parse, when it goes into the settings; a
  // value's refusal names the A:B form.
  CLI::Option* linesOption =
      app.add_option("--lines", lines,
                     "change only the words on lines A to B, counted from 1 (repeatable; one file)")
          ->type_name("A:B")
          ->allow_extra_args(false)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
          ->check(CLI::Validator(
              [](std::string& text) {
                return ParseLineRange(text) ? std::string() : std::string(kBadLineRange);
              },
              "", "A:B"));
  CLI::Option* changed = app.add_flag(
      "--changed", settings.changed,
      "change only the lines that git sees changed against HEAD (untracked files wholly)");
  // --changed, --changed-since and --lines exclude one another pairwise, together with the
  // exclusion below.
  app.add_option("--changed-since", settings.changedSince,
                 "change only the lines that git sees changed against REV")
      ->type_name("REV")
      ->excludes(changed)
      ->excludes(linesOption);
  changed->excludes(linesOption);
  std::string report;
  // Only with --check; the name is checked against FindReportFormat while parsing, so it resolves
  // after the parse.
  app.add_option("--report", report,
                 "with --check: one finding per word in FORMAT (text, json, github, sarif)")
      ->type_name("FORMAT")
      ->needs(checkFlag)
      ->check(CLI::Validator(
          [](std::string& text) {
            return FindReportFormat(text) ? std::string()
                                          : "not one of " + std::string(kReportFormatNames);
          },
          "", "FORMAT"));
  // The language server mode cannot be combined with any mode flag, --files-from, --lines or
  // --changed.
  app.add_flag("--lsp", command.lsp,
               "serve the Language Server Protocol on standard input and output, for editors")
      ->excludes(checkFlag, diffFlag, writeFlag, filesFrom, linesOption, changed);
  // Positional values may stand anywhere among the options; they accumulate in the order given.
  app.add_option("PATH", settings.paths, "a file or directory (\"-\": standard input)")
      ->type_name("");

  // Passing a reversed copy keeps the user's order: "a.pas b.pas" becomes ["b.pas", "a.pas"],
  // which CLI11 takes from the back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them back first
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    command.action = FmtAction::Help;
    command.text = app.help();
    return command;
  } catch (const CLI::CallForVersion& version) {
    command.action = FmtAction::Version;
    command.text = std::string(version.what()) + "\n";
    return command;
  } catch (const CLI::ParseError& error) {
    command.action = FmtAction::Refuse;
    command.text = std::string(error.what()) + " (see orvelt-fmt --help)";
    return command;
  }
  // Print is the mode when no mode flag is given; the exclusions leave at most one of the three
  // true.
  settings.mode = check   ? FmtMode::Check
                  : diff  ? FmtMode::Diff
                  : write ? FmtMode::Write
                          : FmtMode::Print;
  // Counted so the caller can tell an explicit -j from the default.
  command.jobsGiven = jobs->count() > 0;
  for (const std::string& range : lines)
    settings.lines.push_back(*ParseLineRange(range));
  // --changed-since REV implies --changed, so later code tests one flag for both.
  if (!settings.changedSince.empty()) settings.changed = true;
  if (!report.empty()) settings.report = FindReportFormat(report);
  // Only an explicit --dialect replaces the dialect the settings already hold.
  if (dialectOption->count() > 0) settings.dialect = *FindDialect(dialect);
  return command;
}
