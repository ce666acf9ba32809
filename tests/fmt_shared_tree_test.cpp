// orvelt-fmt --write on a tree that others change while it runs, through the real binary: another
// program acts at an exact read of the run (a fanotify permission mark holds the read until it
// has acted). A file that another writer changes, replaces, links or removes meanwhile keeps the
// other writer's bytes and is reported; a directory or file that becomes a symbolic link or a
// fifo after the walk is reported instead of followed or waited on; the other files go through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "pascal_text.h"
#include "read_pause.h"
#include "run_binary.h"
#include "same_text.h"
#include "temp_dir.h"

namespace {

const std::string kSource = "PROGRAM Demo;\nBEGIN textcolor(Yellow) END.\n";
const std::string kConverted = "program Demo;\nbegin TextColor(Yellow) end.\n";

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

void WriteFileAt(const std::string& path, std::string_view bytes, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// The hidden names in `dir`, each followed by a space: temporary files left behind.
std::string HiddenNames(const TempDir& dir) {
  std::string hidden;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.')) hidden += name + " ";
  }
  return hidden;
}

// The first read of a file whose conversion differs from its first block on is the comparison;
// the rewrite reads it again from the start. Read 4 is well inside the rewrite, with the file's
// read lease held.
constexpr int kReadDuringRewrite = 4;

TEST(OrveltFmtSharedTree, AnotherWritersChangeDuringTheRewriteIsKeptAndReported) {
  // Large enough for many reads: it starts with words the conversion changes.
  const std::string big = "PROGRAM Big;\n" + GeneratePascalText(2 << 20, 71);
  const std::string appended = "{ appended by another program }\n";
  const std::string shorter = "unit Short;\nend.\n";
  const std::string saved = "PROGRAM Saved;\n";
  struct Case {
    std::string what;
    // Runs at the read; a writer whose open waits for the run to give up its lease goes into a
    // thread of its own. `ended` comes once the run has ended.
    std::function<void(const TempDir&, std::vector<std::thread>&, std::shared_future<void> ended)>
        act;
    std::string reason;
    std::function<void(const TempDir&)> check;  // what the other writer left
  };
  const Case cases[] = {
      {"another program appends to it",
       [&](const TempDir& dir, std::vector<std::thread>& writers, std::shared_future<void>) {
         writers.emplace_back(
             [&, path = dir / "big.pas"] { WriteFileAt(path, appended, O_APPEND); });
       },
       "another program changed it while it was converted",
       [&](const TempDir& dir) { EXPECT_TRUE(SameText(dir.Read("big.pas"), big + appended)); }},
      {"another program rewrites it in place with a shorter text",
       [&](const TempDir& dir, std::vector<std::thread>& writers, std::shared_future<void>) {
         writers.emplace_back([&, path = dir / "big.pas"] { WriteFileAt(path, shorter, O_TRUNC); });
       },
       "another program changed it while it was converted",
       [&](const TempDir& dir) { EXPECT_TRUE(SameText(dir.Read("big.pas"), shorter)); }},
      // Its open breaks the read lease, so the run knows though nothing is written until the run
      // has ended: without the lease these bytes would go into a file that no name reaches.
      {"another program opens it for writing and writes only after the run",
       [&](const TempDir& dir, std::vector<std::thread>& writers, std::shared_future<void> ended) {
         writers.emplace_back([&, ended, path = dir / "big.pas"] {
           const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
           ended.wait();
           EXPECT_EQ(::lseek(fd, 0, SEEK_END), static_cast<off_t>(big.size()));
           EXPECT_EQ(::write(fd, appended.data(), appended.size()),
                     static_cast<ssize_t>(appended.size()));
           ::close(fd);
         });
       },
       "another program changed it while it was converted",
       [&](const TempDir& dir) { EXPECT_TRUE(SameText(dir.Read("big.pas"), big + appended)); }},
      {"an editor saves it by renaming a new file over the name",
       [&](const TempDir& dir, std::vector<std::thread>&, std::shared_future<void>) {
         dir.Write("big.pas.new", saved);
         ASSERT_EQ(::rename((dir / "big.pas.new").c_str(), (dir / "big.pas").c_str()), 0);
       },
       "another file took its name while it was converted",
       [&](const TempDir& dir) { EXPECT_TRUE(SameText(dir.Read("big.pas"), saved)); }},
      {"a hard link is made to it",
       [&](const TempDir& dir, std::vector<std::thread>&, std::shared_future<void>) {
         ASSERT_EQ(::link((dir / "big.pas").c_str(), (dir / "linked.pas").c_str()), 0);
       },
       "it got another hard link while it was converted",
       [&](const TempDir& dir) {
         EXPECT_TRUE(SameText(dir.Read("linked.pas"), big));
         EXPECT_EQ(StatusOf(dir / "big.pas").st_ino, StatusOf(dir / "linked.pas").st_ino);
       }},
      {"it is removed",
       [&](const TempDir& dir, std::vector<std::thread>&, std::shared_future<void>) {
         ASSERT_EQ(::unlink((dir / "big.pas").c_str()), 0);
       },
       "it was removed while it was converted",
       [&](const TempDir& dir) { EXPECT_FALSE(dir.Exists("big.pas")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("big.pas", big);
    dir.Write("small.pas", kSource);
    std::vector<std::thread> writers;
    std::promise<void> ended;
    const std::shared_future<void> runEnded = ended.get_future().share();
    BinaryResult result;
    {
      const ReadPause pause(dir / "big.pas", kReadDuringRewrite,
                            [&](pid_t) { c.act(dir, writers, runEnded); });
      if (!pause.active()) GTEST_SKIP() << "fanotify permission events are not available";
      result = RunBinary({.args = {"-w", "-j2", "."}, .binary = kOrveltFmt, .dir = dir.path()});
      ended.set_value();
      for (std::thread& writer : writers)
        writer.join();
      EXPECT_TRUE(pause.acted());
    }
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "orvelt-fmt: big.pas: " + c.reason + "\n");
    c.check(dir);
    EXPECT_EQ(dir.Read("small.pas"), kConverted);
    EXPECT_EQ(HiddenNames(dir), "");
  }
}

// The walk ends before the first file is read; at that read a directory of the tree and a file
// of it become links to a root-owned file outside it, which must stay as it is.
TEST(OrveltFmtSharedTree, NoNameReplacedByALinkAfterTheWalkLeadsOutOfTheTree) {
  TempDir scratch;
  for (const char* sub : {"outside", "tree", "tree/sub"})
    ASSERT_EQ(::mkdir((scratch / sub).c_str(), 0755), 0);
  scratch.Write("outside/x.pas", kSource, 0600);
  for (const char* name : {"tree/a.pas", "tree/sub/x.pas", "tree/z.pas"})
    scratch.Write(name, kSource);
  const struct stat secret = StatusOf(scratch / "outside/x.pas");
  BinaryResult result;
  {
    const ReadPause pause(scratch / "tree/a.pas", 1, [&](pid_t) {
      ASSERT_EQ(::rename((scratch / "tree/sub").c_str(), (scratch / "tree/moved").c_str()), 0);
      ASSERT_EQ(::symlink("../outside", (scratch / "tree/sub").c_str()), 0);
      ASSERT_EQ(::unlink((scratch / "tree/z.pas").c_str()), 0);
      ASSERT_EQ(::symlink("../outside/x.pas", (scratch / "tree/z.pas").c_str()), 0);
    });
    if (!pause.active()) GTEST_SKIP() << "fanotify permission events are not available";
    result = RunBinary({.args = {"-w", "-j1", "tree"},
                        .binary = kOrveltFmt,
                        .dir = scratch.path(),
                        .timeLimit = 60});
    EXPECT_TRUE(pause.acted());
  }
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "orvelt-fmt: tree/sub/x.pas: a directory on its path is a symbolic link or another "
            "file now, not the directory walked\n"
            "orvelt-fmt: tree/z.pas: it is a symbolic link now, not the file walked\n");
  EXPECT_EQ(scratch.Read("tree/a.pas"), kConverted);
  EXPECT_EQ(scratch.Read("outside/x.pas"), kSource);
  const struct stat after = StatusOf(scratch / "outside/x.pas");
  EXPECT_EQ(after.st_ino, secret.st_ino);
  EXPECT_EQ(after.st_mode, secret.st_mode);
  EXPECT_EQ(after.st_uid, secret.st_uid);
  EXPECT_EQ(after.st_gid, secret.st_gid);
  EXPECT_EQ(scratch.Read("tree/moved/x.pas"), kSource);  // no longer where the walk saw it
}

TEST(OrveltFmtSharedTree, AFifoInPlaceOfASourceIsReportedNotWaitedOn) {
  TempDir dir;
  for (const char* name : {"a.pas", "b.pas", "c.pas"})
    dir.Write(name, kSource);
  BinaryResult result;
  {
    const ReadPause pause(dir / "a.pas", 1, [&](pid_t) {
      ASSERT_EQ(::unlink((dir / "b.pas").c_str()), 0);
      ASSERT_EQ(::mkfifo((dir / "b.pas").c_str(), 0644), 0);
    });
    if (!pause.active()) GTEST_SKIP() << "fanotify permission events are not available";
    result = RunBinary(
        {.args = {"-w", "-j1", "."}, .binary = kOrveltFmt, .dir = dir.path(), .timeLimit = 60});
  }
  EXPECT_FALSE(result.killed);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "orvelt-fmt: b.pas: not a regular file\n");
  EXPECT_EQ(dir.Read("a.pas"), kConverted);
  EXPECT_EQ(dir.Read("c.pas"), kConverted);
  // Named for standard output, a fifo is a stream: read as it comes, and as empty without a
  // writer, never waited for.
  const BinaryResult printed = RunBinary(
      {.args = {"b.pas", "c.pas"}, .binary = kOrveltFmt, .dir = dir.path(), .timeLimit = 60});
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, kConverted);
  EXPECT_EQ(printed.err, "");
}

}  // namespace
