// orvelt-fmt (and orvelt) against hostile starts, inputs and names, through the real binaries:
// closed standard descriptors, project files and lists that never end or nest without end,
// inputs larger than the memory, standard output that is one of the inputs, and names with
// control bytes in messages, listings and diffs that git apply and patch must take back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pascal_text.h"
#include "read_pause.h"
#include "run_binary.h"
#include "same_text.h"
#include "temp_dir.h"

namespace {

const std::string kSource = "PROGRAM Demo;\nBEGIN textcolor(Yellow) END.\n";
const std::string kConverted = "program Demo;\nbegin TextColor(Yellow) end.\n";

BinaryResult Fmt(const TempDir& dir, std::vector<std::string> args, BinaryRun run = {}) {
  run.args = std::move(args);
  run.binary = kOrveltFmt;
  run.dir = dir.path();
  if (run.timeLimit == 0) run.timeLimit = 60;  // a run that hangs fails instead
  return RunBinary(run);
}

// Makes `name` in `dir` a file of `size` bytes that takes no room: a hole, read as NUL bytes,
// after `start`.
void WriteSparse(const TempDir& dir, const std::string& name, std::string_view start, off_t size) {
  dir.Write(name, start);
  ASSERT_EQ(::truncate((dir / name).c_str(), size), 0);
}

std::string SourceName(int i) {
  return std::string("f").append(std::to_string(100 + i)).append(".pas");
}

// What the standard descriptors of `process` point to, as /proc shows them.
std::vector<std::string> StandardDescriptorsOf(pid_t process) {
  std::vector<std::string> targets;
  for (int fd = 0; fd <= 2; ++fd) {
    char target[4096];
    const std::string link = "/proc/" + std::to_string(process) + "/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
    targets.emplace_back(size < 0 ? "closed" : std::string(target, static_cast<std::size_t>(size)));
  }
  return targets;
}

// Started with standard error closed and two jobs, a run once gave descriptor 2 to a file it was
// writing, and the messages of the run could go into a source. Both programs now put /dev/null on
// each closed standard descriptor first: seen while they read a source, and in what they leave.
TEST(ClosedStandardDescriptors, GetDevNullSoThatNoMessageGoesIntoAFile) {
  TempDir dir;
  std::vector<std::string> inputs;
  for (int i = 0; i < 40; ++i) {
    inputs.push_back(GeneratePascalText(20000, 90 + i));
    dir.Write(SourceName(i), inputs.back());
  }
  // Refused, with a message, while the other job has a file open.
  dir.Write(SourceName(20), kSource);
  ASSERT_EQ(::link((dir / SourceName(20)).c_str(), (dir / "linked.pas").c_str()), 0);
  for (const std::vector<int>& closed : {std::vector<int>{2}, {0, 1, 2}}) {
    SCOPED_TRACE(testing::PrintToString(closed));
    for (int i = 0; i < 40; ++i) {
      if (i != 20) dir.Write(SourceName(i), inputs[i]);
    }
    std::vector<std::string> seen;
    BinaryResult result;
    {
      const ReadPause pause(dir / SourceName(30), 1,
                            [&](pid_t run) { seen = StandardDescriptorsOf(run); });
      if (!pause.active()) GTEST_SKIP() << "fanotify permission events are not available";
      result = Fmt(dir, {"-w", "-j2", "."}, {.closed = closed});
    }
    ASSERT_EQ(seen.size(), 3u);
    for (const int fd : closed)
      EXPECT_EQ(seen[fd], "/dev/null") << fd;
    EXPECT_EQ(result.status, 2);
    for (int i = 0; i < 40; ++i) {
      if (i == 20) continue;
      EXPECT_TRUE(SameText(dir.Read(SourceName(i)), ExpectedFmt(inputs[i]))) << i;
    }
    EXPECT_EQ(dir.Read(SourceName(20)), kSource);
  }
  // orvelt: the source, its backup and the converted file hold no byte of the listing.
  TempDir orvelt;
  orvelt.Write("prog.pas", kSource);
  std::vector<std::string> seen;
  BinaryResult listed;
  {
    const ReadPause pause(orvelt / "prog.pas", 1,
                          [&](pid_t run) { seen = StandardDescriptorsOf(run); });
    listed = RunBinary({.args = {"-L", "prog"}, .dir = orvelt.path(), .closed = {0, 1, 2}});
  }
  EXPECT_EQ(seen, std::vector<std::string>(3, "/dev/null"));
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(orvelt.Read("prog.pas"), ExpectedFile(kSource));
  EXPECT_EQ(orvelt.Read("prog.old"), kSource);
}

TEST(OrveltFmtBadInputs, ProjectFilesAndListsThatNeverEndOrNestWithoutEndAreRefused) {
  const std::string deepKey = "a" + [] {
    std::string dots;
    for (int i = 0; i < 35000; ++i)
      dots += ".a";
    return dots;
  }() + " = 1\n";
  const std::string deepArray =
      "uppercase = true\nx = " + std::string(100000, '[') + std::string(100000, ']') + "\n";
  const std::string deepHeading = "# levels\n[" + [] {
    std::string parts = "a";
    for (int i = 0; i < 65; ++i)
      parts += ".a";
    return parts;
  }() + "]\n";
  const std::string tooDeep = ": nested deeper than 64 levels (arrays, tables, dotted keys)\n";
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string toml;  // orvelt.toml, when not empty
    std::string err;
  };
  const Case cases[] = {
      {"35,000 dotted keys", {"-c", "."}, deepKey, "orvelt-fmt: orvelt.toml:1" + tooDeep},
      {"arrays in arrays", {"-c", "."}, deepArray, "orvelt-fmt: orvelt.toml:2" + tooDeep},
      {"a heading of 66 parts", {"-c", "."}, deepHeading, "orvelt-fmt: orvelt.toml:2" + tooDeep},
      {"/dev/zero as the project file",
       {"-c", "--config", "/dev/zero", "."},
       "",
       "orvelt-fmt: /dev/zero: not a regular file or pipe\n"},
      {"/dev/zero as a word list",
       {"-c", "--words", "/dev/zero", "."},
       "",
       "orvelt-fmt: /dev/zero: not a regular file or pipe\n"},
      {"/dev/zero as a word list of the project file",
       {"-c", "."},
       "word-files = [\"/dev/zero\"]\n",
       "orvelt-fmt: /dev/zero: not a regular file or pipe\n"},
      {"/dev/zero as a list of paths",
       {"-c", "--files-from", "/dev/zero"},
       "",
       "orvelt-fmt: /dev/zero: not a regular file or pipe\n"},
      {"a word list larger than 16 MiB",
       {"-c", "--words", "huge.txt", "."},
       "",
       "orvelt-fmt: huge.txt: larger than 16 MiB\n"},
      {"a project file larger than 16 MiB",
       {"-c", "--config", "huge.txt", "."},
       "",
       "orvelt-fmt: huge.txt: larger than 16 MiB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("a.pas", kSource);
    WriteSparse(dir, "huge.txt", "Word\n", (16 << 20) + 1);
    if (!c.toml.empty()) dir.Write("orvelt.toml", c.toml);
    const BinaryResult result = Fmt(dir, c.args);
    EXPECT_FALSE(result.killed);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  // Dots, brackets and hashes in strings and comments, and points in values, nest nothing.
  TempDir dir;
  dir.Write("a.pas", kSource);
  dir.Write("orvelt.toml", "# " + std::string(100, '[') + "\nexclude = [\"" +
                               std::string(100, '.') + "\", '" + std::string(100, '{') +
                               "', \"\"\"\n" + std::string(100, '[') + "\"\"\"]  # .[.[\n" +
                               "words = [\"A\", \"B\"]\n");
  const BinaryResult accepted = Fmt(dir, {"-c", "."});
  EXPECT_EQ(accepted.err, "");
  EXPECT_EQ(accepted.out, "a.pas\n");
}

// A file larger than the memory a run may have fails with one line, and the run goes on with the
// others; --declared reads the declarations of such a file a window at a time, so the run
// converts it like any other. A diff never holds a line longer than 16 MiB.
TEST(OrveltFmtBadInputs, InputsLargerThanTheMemoryFailWithOneLine) {
  TempDir dir;
  dir.Write("a.pas", kSource);
  WriteSparse(dir, "line.pas", "BEGIN ", 64 << 20);  // one line of 64 MiB
  BinaryResult result = Fmt(dir, {"-d", "line.pas", "a.pas"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "orvelt-fmt: line.pas: a line longer than 16 MiB, too long to show in a diff\n");
  EXPECT_EQ(result.out.substr(0, 10), "--- a/a.pa");
  if (kAddressSanitizer) GTEST_SKIP() << "a limit on the address space stops the sanitizer";
  constexpr rlim_t kMemory = 160 << 20;
  WriteSparse(dir, "big.pas", "PROGRAM Big;\n", 512 << 20);
  result = Fmt(dir, {"--declared", "-w", "a.pas", "big.pas"}, {.addressSpaceLimit = kMemory});
  EXPECT_FALSE(result.killed);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.Read("a.pas"), "program Demo;\nbegin TextColor(Yellow) end.\n");
  struct stat big {};
  ASSERT_EQ(::stat((dir / "big.pas").c_str(), &big), 0);
  EXPECT_EQ(big.st_size, off_t{512} << 20);
  char start[13] = {};
  const int bigFd = ::open((dir / "big.pas").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::pread(bigFd, start, sizeof start, 0), static_cast<ssize_t>(sizeof start));
  ::close(bigFd);
  EXPECT_EQ(std::string_view(start, sizeof start), "program Big;\n");
  dir.Write("a.pas", kSource);
  // Each of its 20 million lines changes: the diff would need more than the memory there is.
  std::string lines;
  for (int i = 0; i < 1 << 20; ++i)
    lines += "BEGIN\n";
  dir.Write("many.pas", "");
  for (int i = 0; i < 20; ++i) {
    const int fd = ::open((dir / "many.pas").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(fd);
  }
  result = Fmt(dir, {"-d", "many.pas", "a.pas"}, {.addressSpaceLimit = kMemory});
  EXPECT_FALSE(result.killed);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "orvelt-fmt: many.pas: out of memory while reading it\n");
  EXPECT_EQ(result.out.substr(0, 10), "--- a/a.pa");
}

// Standard output appended to one of the inputs would grow it without end, as it is read.
TEST(OrveltFmtBadInputs, AnInputThatIsStandardOutputIsRefused) {
  for (const std::string mode : {"", "-d"}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    dir.Write("a.pas", kSource);
    dir.Write("b.pas", kSource);
    std::vector<std::string> args = {"a.pas", "b.pas"};
    if (!mode.empty()) args.insert(args.begin(), mode);
    const BinaryResult result = Fmt(dir, args, {.outputPath = dir / "b.pas"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "orvelt-fmt: b.pas: input file is output file\n");
    // What a.pas gave went where standard output points (over the start of b.pas), and no
    // byte of b.pas went back into it.
    const std::string written = dir.Read("b.pas");
    if (mode.empty()) {
      EXPECT_EQ(written, kConverted);
    } else {
      EXPECT_TRUE(written.starts_with("--- a/a.pas\t\n"));
      EXPECT_EQ(written.find("b.pas"), std::string::npos);
    }
    EXPECT_EQ(dir.Read("a.pas"), kSource);
  }
}

// Names with control bytes read as one line in messages and listings, quoted as git quotes them;
// -z lists them raw; and a diff of them is applied back by git apply and by patch.
TEST(OrveltFmtNames, ControlBytesAreQuotedAndTheDiffAppliesWithGitAndPatch) {
  const std::vector<std::string> names = {"tab\there.pas",  "new\nline.pas",   "e\x1b[31m.pas",
                                          "say \"hi\".pas", "back\\slash.pas", "plain.pas"};
  TempDir dir;
  for (const std::string& name : names)
    dir.Write(name, kSource);
  const BinaryResult checked = Fmt(dir, {"-c", "."});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out,
            "\"back\\\\slash.pas\"\n\"e\\033[31m.pas\"\n\"new\\nline.pas\"\nplain.pas\n"
            "\"say \\\"hi\\\".pas\"\n\"tab\\there.pas\"\n");
  std::vector<std::string> sorted = names;
  std::ranges::sort(sorted);
  std::string listed;
  for (const std::string& name : sorted)
    listed += name + '\0';
  EXPECT_EQ(Fmt(dir, {"-c", "-z", "."}).out, listed);
  const BinaryResult missing = Fmt(dir, {"-c", "gone\n\x1b[2J.pas"});
  EXPECT_EQ(missing.err, "orvelt-fmt: \"gone\\n\\033[2J.pas\": No such file or directory\n");
  const BinaryResult zWithoutCheck = Fmt(dir, {"-z", "-d", "."});
  EXPECT_EQ(zWithoutCheck.status, 2);
  EXPECT_EQ(zWithoutCheck.err, "orvelt-fmt: -z requires --check (see orvelt-fmt --help)\n");

  const std::string diff = Fmt(dir, {"-d", "."}).out;
  EXPECT_NE(diff.find("--- \"a/tab\\there.pas\"\t\n+++ \"b/tab\\there.pas\"\t\n"),
            std::string::npos);
  for (const std::string tool : {"git", "patch"}) {
    SCOPED_TRACE(tool);
    const std::string program = FindProgram(tool);
    if (program.empty()) continue;
    TempDir copy;
    for (const std::string& name : names)
      copy.Write(name, kSource);
    const std::vector<std::string> args = tool == "git"
                                              ? std::vector<std::string>{"apply", "-"}
                                              : std::vector<std::string>{"-p1", "--quiet"};
    const BinaryResult applied =
        RunBinary({.args = args, .binary = program, .dir = copy.path(), .input = diff});
    EXPECT_EQ(applied.status, 0) << applied.out << applied.err;
    for (const std::string& name : names)
      EXPECT_EQ(copy.Read(name), kConverted) << name;
  }
}

}  // namespace
