// The real binary in real directories: the console it shows under a pseudo-terminal, the files it
// leaves behind, and its exit statuses, also when the disk fills or permissions are missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console_capture.h"
#include "pascal_text.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

// Upper-case reserved words, a standard name in lower case and a string holding braces, with CRLF
// line ends; kConverted is the file a plain run leaves, with reserved words in lower case,
// textcolor as TextColor and the string as it was.
const std::string kSource = "PROGRAM Demo;\r\nBEGIN textcolor(Yellow); Writeln('Hi {x}') END.\r\n";
const std::string kConverted =
    "program Demo;\r\nbegin TextColor(Yellow); Writeln('Hi {x}') end.\r\n";

// Runs the binary inside dir, under a pseudo-terminal unless terminal is false, and passes the
// output through ShowColours so colour changes appear as the <n> markers the expected strings use.
BinaryResult RunIn(const TempDir& dir, std::vector<std::string> args, bool terminal = true) {
  BinaryRun run{.args = std::move(args), .dir = dir.path(), .terminal = terminal};
  BinaryResult result = RunBinary(run);
  result.out = ShowColours(result.out);
  return result;
}

TEST(Orvelt, ConvertsAFileKeepsABackupAndEchoesKnownWordsInLightBlue) {
  TempDir dir;
  dir.Write("prog.pas", kSource);
  const BinaryResult result = RunIn(dir, {"prog"});
  EXPECT_EQ(result.status, 0);
  // The echo is the converted text with each known word wrapped in colour markers, then an empty
  // line before kEnd.
  EXPECT_EQ(result.out, kBanner +
                            "<9>program<7> Demo;\r\n<9>begin<7> <9>TextColor<7>(<9>Yellow<7>); "
                            "<9>Writeln<7>('Hi {x}') <9>end<7>.\r\n\r\n" +
                            kEnd);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.Read("prog.pas"), kConverted);
  EXPECT_EQ(dir.Read("prog.old"), kSource);
  // The listing holds only the converted file and its backup, so the run leaves no temporary file
  // behind.
  EXPECT_EQ(dir.Listing(), "prog.old prog.pas");
}

// An apostrophe or a brace in a (* *) comment opens no string and no comment: the code after the
// comment is converted and its strings stay, in the file and in the echo. The comment's own words
// are converted.
TEST(Orvelt, TakesQuotesAndBracesInStarCommentsAsText) {
  const std::string source =
      "(* Euler's method, WRITELN *)\r\n"
      "BEGIN WRITELN('Enter input file name'); IF c IN ['Y','y'] THEN HALT;\r\n"
      "(*) it's { *) WRITELN('x') END.\r\n";
  TempDir dir;
  dir.Write("prog.pas", source);
  const BinaryResult result = RunIn(dir, {"prog"});
  EXPECT_EQ(result.status, 0);
  // Writeln inside the star comment changes, and the code after the comment is converted while its
  // strings keep their case, because the apostrophe in Euler's opened no string.
  EXPECT_EQ(dir.Read("prog.pas"),
            "(* Euler's method, Writeln *)\r\n"
            "begin Writeln('Enter input file name'); if c in ['Y','y'] then Halt;\r\n"
            "(*) it's { *) Writeln('x') end.\r\n");
  EXPECT_EQ(dir.Read("prog.old"), source);
  EXPECT_EQ(result.out, kBanner +
                            "(* Euler's method, <9>Writeln<7> *)\r\n"
                            "<9>begin<7> <9>Writeln<7>('Enter input file name'); <9>if<7> c "
                            "<9>in<7> ['Y','y'] <9>then<7> <9>Halt<7>;\r\n"
                            "(*) it's { *) <9>Writeln<7>('x') <9>end<7>.\r\n\r\n" +
                            kEnd);
}

TEST(Orvelt, ShowsTheUsageScreenWithoutParameters) {
  TempDir dir;
  const BinaryResult result = RunIn(dir, {});
  EXPECT_EQ(result.status, 0);
  // With no arguments the banner, this usage text and kEnd are shown, and the exit status is still
  // 0.
  EXPECT_EQ(result.out,
            kBanner +
                "<15>Usage:<7> ORVELT <options> <drive><path>filename<.ext> <options>\r\n"
                "        < ... > denotes optional parameter\r\n"
                "        if <.ext> is not specified .pas is assumed\r\n"
                "        Note: Wildcards (*,?) are also allowed\r\n"
                "<15>Options:\r\n"
                "<7> -L --  (List) shows a listing of the words currently\r\n"
                "        recognized by this program after any other operation.\r\n"
                " -Q --  (Quiet) suppresses the program listing.\r\n"
                " -U --  (Uppercase) convert all reserved words to\r\n"
                "        uppercase, e.g. program ==> PROGRAM (the rest as usual).\r\n"
                " -R --  (Reserved) Used in combination with -F below.  Reserved\r\n"
                "        words will also be affected by the -F option below.\r\n"
                " -F --  (First) CAP the first letter of non-reserved words (unless -R is "
                "used).\r\n"
                " -D --  (Delete .old) will delete the .old version if operation was "
                "successful.\r\n"
                "Purpose: Changes Turbo Pascal 5.5 Source programs by altering each word's\r\n"
                "         case into its formal case for all reserved words as well as all "
                "other\r\n"
                "         known identifiers.  The original file will be saved under the same\r\n"
                "         name but with the extension \".old\". If a file with that name "
                "exists,\r\n"
                "         it will be replaced.  All occurrences of the known identifiers will "
                "be\r\n"
                "         affected.  NOTE: Comments within \"{\" and \"}\" and strings are "
                "NOT\r\n"
                "         affected.  Comments within \"(*\" and \"*)\" ARE affected.\r\n" +
                kEnd);
}

TEST(Orvelt, RefusesBadCommandLinesAndReportsMissingFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;  // after the banner
    int status;
  };
  // Ten backspaces rub out the ten characters of "Working...", and "Done!" is padded with five
  // spaces to the same width.
  const std::string dots = "\b\b\b\b\b\b\b\b\b\bDone!     \r\n";
  // Bad options end with 1, too many parameters with 2, and a file or path that cannot be found
  // with 0 after an ERROR line. A lone dash is shown with a space, a dash inside a name is read as
  // an option with the letter after it, ESC is shown as an arrow, and a name with a space counts
  // as two parameters.
  const Case cases[] = {
      {{"-x"}, "Unknown option \"-x\".  Try ORVELT for help.\r\n", 1},
      {{"-", "prog"}, "Unknown option \"- \".  Try ORVELT for help.\r\n", 1},
      {{"my-prog.pas"}, "Unknown option \"-p\".  Try ORVELT for help.\r\n", 1},
      {{"-Q", "-\x1b"}, "Unknown option \"-\u2190\".  Try ORVELT for help.\r\n", 1},
      {{"a.pas", "b.pas"}, "ERROR: Too many parameters.  Please try again.\r\n", 2},
      {{"-QL", "prog"}, "ERROR: Too many parameters.  Please try again.\r\n", 2},
      {{"my prog"}, "ERROR: Too many parameters.  Please try again.\r\n", 2},
      {{"missing"}, "\rERROR 18: No filename match\r\n\r\n", 0},
      {{"*.old"}, "\rERROR 18: No filename match\r\n\r\n", 0},
      {{"nodir/x"}, "\rERROR 3: Path not found\r\n\r\n", 0},
      {{"C:\\src\\prog"}, "\rERROR 3: Path not found\r\n\r\n", 0},
      {{"-q", "missing"}, "Working...\rERROR 18: No filename match\r\n" + dots + "\r\n", 0},
  };
  // One directory serves every case, and the final listing checks that none of them created a
  // file.
  TempDir dir;
  for (const Case& c : cases) {
    const BinaryResult result = RunIn(dir, c.args);
    EXPECT_EQ(result.out, kBanner + c.shown + kEnd) << c.args[0];
    EXPECT_EQ(result.status, c.status) << c.args[0];
  }
  EXPECT_EQ(dir.Listing(), "");
}

TEST(Orvelt, QuietRunShowsWorkingAndDoneButNoEcho) {
  TempDir dir;
  dir.Write("prog.pas", kSource);
  const BinaryResult result = RunIn(dir, {"prog", "-q"});
  EXPECT_EQ(result.status, 0);
  // Quiet runs replace the echo with the Working/Done line; the option is accepted after the file
  // name and in lower case.
  EXPECT_EQ(result.out, kBanner + "Working...\b\b\b\b\b\b\b\b\b\bDone!     \r\n\r\n" + kEnd);
  EXPECT_EQ(dir.Read("prog.pas"), kConverted);
}

TEST(Orvelt, ShowsNothingWhenStandardOutputIsNotATerminal) {
  TempDir dir;
  dir.Write("prog.pas", kSource);
  // Without a terminal nothing reaches standard output, banner included, yet the file is still
  // converted as -U requires.
  const BinaryResult result = RunIn(dir, {"-U", "prog"}, /*terminal=*/false);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(dir.Read("prog.pas"), ExpectedFile(kSource, {.OptUppercase = true}));
}

TEST(Orvelt, LeavesColoursOutForNoColorAndDumbTerminals) {
  struct Case {
    std::string env;
    bool colours;
  };
  // An empty NO_COLOR leaves colours on, as does any terminal type other than dumb.
  for (const Case& c : {Case{"NO_COLOR=1", false}, Case{"TERM=dumb", false},
                        Case{"NO_COLOR=", true}, Case{"TERM=vt100", true}}) {
    TempDir dir;
    dir.Write("prog.pas", kSource);
    // RunBinary is called directly rather than through RunIn, so the raw ESC bytes stay in the
    // output.
    BinaryRun run{.args = {"prog"}, .dir = dir.path(), .terminal = true, .env = {c.env}};
    const BinaryResult result = RunBinary(run);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find('\x1b') != std::string::npos, c.colours) << c.env;
    // Without colours the echo holds the converted text as one unbroken run.
    const bool plainEcho =
        result.out.find("program Demo;\r\nbegin TextColor(Yellow)") != std::string::npos;
    EXPECT_EQ(plainEcho, !c.colours) << c.env;
  }
}

TEST(Orvelt, FindsFilesByTheSpecification) {
  struct Case {
    std::vector<std::string> files;  // written with kSource
    std::string spec;
    std::string listing;  // afterwards
    std::vector<std::string> converted;
  };
  // A spec without an extension gets .pas, a trailing dot means no extension, names match in any
  // letter case while the backup keeps the file's own stem, ? matches exactly one character (a
  // literal ? or a space) so abc.pas is passed over, and a colon is an ordinary character.
  const Case cases[] = {
      {{"prog.pas"}, "prog", "prog.old prog.pas", {"prog.pas"}},
      {{"prog.inc", "prog.pas"}, "prog.inc", "prog.inc prog.old prog.pas", {"prog.inc"}},
      {{"prog", "prog.pas"}, "prog.", "prog prog.old prog.pas", {"prog"}},
      {{"Prog.PAS"}, "prog", "Prog.PAS Prog.old", {"Prog.PAS"}},
      {{"A.pas", "B.pas", "c.inc"}, "*.pas", "A.old A.pas B.old B.pas c.inc", {"A.pas", "B.pas"}},
      {{"a?.pas", "ab.pas", "abc.pas"},
       "a?.pas",
       "a?.old a?.pas ab.old ab.pas abc.pas",
       {"a?.pas", "ab.pas"}},
      {{"averylongname1.pas", "averylongname2.pas"},
       "*",
       "averylongname1.old averylongname1.pas averylongname2.old averylongname2.pas",
       {"averylongname1.pas", "averylongname2.pas"}},
      {{"a:b.pas", "b.pas"}, "*.pas", "a:b.old a:b.pas b.old b.pas", {"a:b.pas", "b.pas"}},
      {{"x y.pas"}, "x?y", "x y.old x y.pas", {"x y.pas"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& file : c.files)
      dir.Write(file, kSource);
    // No terminal, so only the files are compared, not the console.
    const BinaryResult result = RunIn(dir, {c.spec}, /*terminal=*/false);
    EXPECT_EQ(result.status, 0) << c.spec;
    EXPECT_EQ(dir.Listing(), c.listing) << c.spec;
    for (const auto& file : c.converted)
      EXPECT_EQ(dir.Read(file), kConverted) << file;
  }
}

TEST(Orvelt, ReplacesAnOldBackupAndSkipsBackupNames) {
  TempDir dir;
  dir.Write("a.older.pas", kSource);
  dir.Write("c.pas", "BEGIN");
  dir.Write("c.old", "an older backup");
  dir.Write("x.old", kSource);
  const BinaryResult result = RunIn(dir, {"*.*"});
  EXPECT_EQ(result.status, 0);
  // *.* visits every entry; a.older.pas and the .old files are skipped with a message, and c.pas
  // is converted between them.
  EXPECT_EQ(
      result.out,
      kBanner +
          "<14>\rORVELT: Skipping over a.older.pas\r\n"
          "\rORVELT: Skipping over c.old\r\n<9>begin<14>\rORVELT: Skipping over x.old\r\n<7>\r\n" +
          kEnd);
  // The backup of c.pas has replaced the older c.old, and the skipped files keep their contents.
  EXPECT_EQ(dir.Read("a.older.pas"), kSource);
  EXPECT_EQ(dir.Read("c.old"), "BEGIN");
  EXPECT_EQ(dir.Read("c.pas"), "begin");
  EXPECT_EQ(dir.Read("x.old"), kSource);
}

// prog.inc and prog.pas share the backup name prog.old. The run never deletes a backup that it
// made itself: the second rename fails as for any backup that cannot go, and stops the run with
// both originals kept.
TEST(Orvelt, NeverReplacesABackupMadeInTheSameRun) {
  TempDir dir;
  dir.Write("prog.inc", "BEGIN inc");
  dir.Write("prog.pas", kSource);
  // prog.inc is converted first here, so its backup takes the name prog.old before prog.pas needs
  // it.
  const BinaryResult result = RunIn(dir, {"prog.*"}, /*terminal=*/false);
  // The second rename is refused: 217 and a run-time error on standard error, with prog.pas
  // unconverted and no backup of its own.
  EXPECT_EQ(result.status, 217);
  EXPECT_EQ(result.err,
            "ORVELT: run-time error: rename prog.pas to prog.old failed: Access denied (5)\n");
  EXPECT_EQ(dir.Listing(), "prog.inc prog.old prog.pas");
  EXPECT_EQ(dir.Read("prog.inc"), "begin Inc");
  EXPECT_EQ(dir.Read("prog.old"), "BEGIN inc");
  EXPECT_EQ(dir.Read("prog.pas"), kSource);

  // Under -D each backup is gone before the next file needs its name.
  TempDir deleting;
  deleting.Write("prog.inc", "BEGIN inc");
  deleting.Write("prog.pas", kSource);
  // -d removes prog.old after prog.inc, so prog.pas can use the name and no backup remains.
  EXPECT_EQ(RunIn(deleting, {"-d", "prog.*"}, /*terminal=*/false).status, 0);
  EXPECT_EQ(deleting.Listing(), "prog.inc prog.pas");
  EXPECT_EQ(deleting.Read("prog.inc"), "begin Inc");
  EXPECT_EQ(deleting.Read("prog.pas"), kConverted);
}

TEST(Orvelt, PassesOverHiddenAndNonRegularEntriesAndConvertsReadOnlyFiles) {
  TempDir dir;
  dir.Write(".hidden.pas", kSource);
  dir.Write("target.txt", kSource);
  dir.Write("ro.pas", kSource, 0444);
  dir.Write("exec.pas", kSource, 0751);
  ::mkdir((dir / "sub.pas").c_str(), 0755);
  ::mkfifo((dir / "fifo.pas").c_str(), 0644);
  ::symlink("target.txt", (dir / "link.pas").c_str());
  ::symlink("missing", (dir / "dangling.pas").c_str());
  // Hidden names are not matched by *.pas, and the directory, the fifo and the dangling link are
  // left alone; the link to a regular file is converted and replaced by the new file while its
  // target keeps the old text.
  const BinaryResult result = RunIn(dir, {"*.pas"}, /*terminal=*/false);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.Read(".hidden.pas"), kSource);
  EXPECT_EQ(dir.Read("target.txt"), kSource);
  EXPECT_EQ(dir.Read("link.old"), kSource);
  EXPECT_EQ(dir.Read("link.pas"), kConverted);
  // Read-only and executable files are converted, and the new files keep the original permission
  // bits.
  for (const auto& [name, mode] : {std::pair{"ro.pas", 0444}, std::pair{"exec.pas", 0751}}) {
    EXPECT_EQ(dir.Read(name), kConverted);
    struct stat status;
    ASSERT_EQ(::stat((dir / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, static_cast<mode_t>(mode)) << name;
  }
  EXPECT_EQ(dir.Listing(),
            ".hidden.pas dangling.pas exec.old exec.pas fifo.pas link.old link.pas ro.old ro.pas "
            "sub.pas target.txt");
}

TEST(Orvelt, TakesSlashesAndBackslashesAlike) {
  // A forward slash, a backslash and a mixed path with ./ and an extension all name the same
  // sub/prog.pas.
  for (const std::string spec : {"sub/prog", "sub\\prog", "./sub\\prog.pas"}) {
    TempDir dir;
    ::mkdir((dir / "sub").c_str(), 0755);
    dir.Write("sub/prog.pas", kSource);
    EXPECT_EQ(RunIn(dir, {spec}, false).status, 0);
    EXPECT_EQ(dir.Read("sub/prog.pas"), kConverted) << spec;
    EXPECT_EQ(dir.Read("sub/prog.old"), kSource) << spec;
  }
}

TEST(Orvelt, DeletesTheBackupWithD) {
  TempDir dir;
  dir.Write("prog.pas", kSource);
  // With -d only the converted file remains once the run succeeds.
  EXPECT_EQ(RunIn(dir, {"-d", "prog"}, false).status, 0);
  EXPECT_EQ(dir.Listing(), "prog.pas");
  EXPECT_EQ(dir.Read("prog.pas"), kConverted);
}

TEST(Orvelt, ConvertsLargeFilesAsTheCharacterScannerDoes) {
  // A mebibyte of generated text from seed 42, converted under -Q and under -F, must match
  // ExpectedFile for the same options.
  const std::string input = GeneratePascalText(1 << 20, 42);
  for (const auto& [flag, options] :
       {std::pair{"-Q", CaseOptions{}}, std::pair{"-F", CaseOptions{.OptFirst = true}}}) {
    TempDir dir;
    dir.Write("big.pas", input);
    const BinaryResult result = RunIn(dir, {flag, "big"}, /*terminal=*/true);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.Read("big.old"), input);
    EXPECT_EQ(dir.Read("big.pas"), ExpectedFile(input, options)) << flag;
  }
}

TEST(Orvelt, EndsWith217WhenTheDiskFillsAndKeepsTheOriginal) {
  const std::string input = GeneratePascalText(100000, 3);
  TempDir dir;
  dir.Write("prog.pas", input);
  // With fileSizeLimit at 40000 against a 100000-byte text, the write fails partway: 217, the
  // backup holds the whole original and prog.pas the first 40000 converted bytes.
  BinaryRun run{.args = {"prog"}, .dir = dir.path(), .fileSizeLimit = 40000};
  const BinaryResult result = RunBinary(run);
  EXPECT_EQ(result.status, 217);
  EXPECT_EQ(result.err,
            "ORVELT: run-time error: write to prog.pas failed: Disk write error (101)\n");
  EXPECT_EQ(dir.Read("prog.old"), input);
  EXPECT_EQ(dir.Read("prog.pas"), ExpectedFile(input).substr(0, 40000));
}

TEST(Orvelt, EndsWith217WhenTheBackupNameIsADirectory) {
  TempDir dir;
  dir.Write("prog.pas", kSource);
  ::mkdir((dir / "prog.old").c_str(), 0755);
  dir.Write("prog.old/keep", "x");
  // prog.old is a directory that is not empty, so the rename fails with 217 and both prog.pas and
  // the directory's file stay as they were.
  const BinaryResult result = RunIn(dir, {"prog"}, false);
  EXPECT_EQ(result.status, 217);
  EXPECT_EQ(result.err,
            "ORVELT: run-time error: rename prog.pas to prog.old failed: Access denied (5)\n");
  EXPECT_EQ(dir.Read("prog.pas"), kSource);
  EXPECT_EQ(dir.Read("prog.old/keep"), "x");
}

TEST(Orvelt, ChangesNothingWithoutPermission) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root to run as another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);  // readable, not writable, for the other user
  dir.Write("prog.pas", kSource);
  dir.Write("secret.pas", kSource, 0600);
  // As the other user, prog.pas can be read but not renamed in the unwritable directory, which
  // ends with 217; secret.pas cannot be opened, which shows ERROR 5 on the console and exits with
  // 5.
  BinaryRun run{.args = {"prog"}, .dir = dir.path(), .terminal = true, .asNobody = true};
  BinaryResult result = RunBinary(run);
  EXPECT_EQ(result.status, 217);
  EXPECT_EQ(result.err,
            "ORVELT: run-time error: rename prog.pas to prog.old failed: Access denied (5)\n");
  run.args = {"secret"};
  result = RunBinary(run);
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(ShowColours(result.out), kBanner + "\rERROR 5: Access denied\r\n" + kEnd);
  // Neither run left a backup or changed a file.
  EXPECT_EQ(dir.Listing(), "prog.pas secret.pas");
  EXPECT_EQ(dir.Read("prog.pas"), kSource);
}

}  // namespace
