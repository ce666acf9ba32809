// orvelt-fmt --write when things go wrong, through the real binary: a size limit, a directory it
// may not write, a file it may not read or write, a file with several hard links, and a file
// whose owner, group or extended attributes the new file cannot keep each keep their old bytes
// while the other files go through; extended attributes and ACLs go over to the new file; an
// interrupt removes the temporary file in progress; a run killed outright at seeded moments
// leaves every file with its old or its new bytes, and the next run removes what it left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pascal_text.h"
#include "private_mount.h"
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

// The value of the extended attribute `name` of `path`; empty when it has none.
std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? std::string() : std::string(value, static_cast<std::size_t>(size));
}

// A POSIX ACL as the kernel keeps it in system.posix_acl_access: owner read and write, user
// `reader` read, the group read, others nothing.
std::string AclGivingReadTo(uint32_t reader) {
  struct Entry {
    uint16_t tag, permissions;
    uint32_t id;
  };
  constexpr uint32_t kNoId = 0xFFFFFFFF;
  const Entry entries[] = {
      {0x01, 6, kNoId}, {0x02, 4, reader}, {0x04, 4, kNoId}, {0x10, 4, kNoId}, {0x20, 0, kNoId}};
  const uint32_t version = 2;
  std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return acl;
}

// Starts orvelt-fmt with `args` in `dir`, its output thrown away; for tests that signal it. With
// `withoutUnnamedFiles` it runs as on a file system that cannot make files without a name.
pid_t StartFmt(const std::string& dir, const std::vector<std::string>& args,
               bool withoutUnnamedFiles = false) {
  std::vector<std::string> all = {"orvelt-fmt"};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    if (withoutUnnamedFiles && !RefuseUnnamedFiles()) ::_exit(123);
    std::vector<char*> argv;
    for (std::string& arg : all)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(kOrveltFmt, argv.data());
    ::_exit(122);
  }
  return child;
}

// The exit status of `child`, or 128 + the signal that ended it.
int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(OrveltFmtWriteFaults, KeepTheOldBytesReportTheFileAndGoOn) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs to run a child as another user";
  const std::string big = GeneratePascalText(100000, 53);
  struct Case {
    std::string what;
    std::function<void(const TempDir&)> prepare;  // makes "bad/x.pas" fail
    std::string reason;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // Once everything belongs to the user of the run: what of "bad/x.pas" is another's.
    std::function<void(const TempDir&)> another = [](const TempDir&) {};
  };
  const Case cases[] = {
      {"a file size limit", [&](const TempDir& dir) { dir.Write("bad/x.pas", big); },
       "cannot write the new text: File too large", 50000},
      {"a directory it may not write",
       [](const TempDir& dir) {
         dir.Write("bad/x.pas", kSource, 0666);
         ::chmod((dir / "bad").c_str(), 0555);
       },
       "cannot create a file beside it: Permission denied"},
      {"a file it may not read", [](const TempDir& dir) { dir.Write("bad/x.pas", kSource, 0200); },
       "Permission denied"},
      {"a file with several hard links",
       [](const TempDir& dir) {
         dir.Write("bad/x.pas", kSource);
         ::link((dir / "bad/x.pas").c_str(), (dir / "bad/y.pas").c_str());
       },
       "has several hard links, which a rewrite would split"},
      // A shared directory lets the user replace a file it may not write: that would change its
      // owner, so it stays as it is.
      {"a file of another user that it may not write",
       [](const TempDir& dir) { dir.Write("bad/x.pas", kSource, 0644); },
       "this user may not write it", RLIM_INFINITY,
       [](const TempDir& dir) { ::chown((dir / "bad/x.pas").c_str(), 0, 0); }},
      {"a file of a group the user is not in",
       [](const TempDir& dir) { dir.Write("bad/x.pas", kSource, 0664); },
       "cannot give the new file its owner and group: Operation not permitted", RLIM_INFINITY,
       [](const TempDir& dir) { ::chown((dir / "bad/x.pas").c_str(), 65534, 0); }},
      {"an extended attribute that only a privileged user may set",
       [](const TempDir& dir) { dir.Write("bad/x.pas", kSource); },
       "cannot give the new file its extended attribute security.orvelt-test: Operation not "
       "permitted",
       RLIM_INFINITY,
       [](const TempDir& dir) {
         ASSERT_EQ(::setxattr((dir / "bad/x.pas").c_str(), "security.orvelt-test", "on", 2, 0), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    for (const char* sub : {"bad", "good"})
      ::mkdir((dir / sub).c_str(), 0755);
    dir.Write("good/a.pas", kSource);
    dir.Write("good/z.pas", kSource);
    c.prepare(dir);
    const std::string before = dir.Read("bad/x.pas");
    for (const std::string& path :
         {dir / "bad", dir / "good", dir / "good/a.pas", dir / "good/z.pas", dir / "bad/x.pas"}) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    ::chown(dir.path().c_str(), 65534, 65534);
    c.another(dir);
    const struct stat owned = StatusOf(dir / "bad/x.pas");
    const std::string listing = dir.Listing();
    const BinaryResult result = RunBinary({.args = {"-w", "-j2", "good/a.pas", "bad", "good"},
                                           .binary = kOrveltFmt,
                                           .dir = dir.path(),
                                           .fileSizeLimit = c.fileSizeLimit,
                                           .asNobody = true});
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(result.killed);
    EXPECT_EQ(result.err, "orvelt-fmt: bad/x.pas: " + c.reason + "\n");
    ::chmod((dir / "bad").c_str(), 0755);
    ::chmod((dir / "bad/x.pas").c_str(), 0644);
    EXPECT_TRUE(SameText(dir.Read("bad/x.pas"), before));
    EXPECT_EQ(StatusOf(dir / "bad/x.pas").st_ino, owned.st_ino);
    EXPECT_EQ(StatusOf(dir / "bad/x.pas").st_uid, owned.st_uid);
    EXPECT_EQ(dir.Read("good/a.pas"), kConverted);
    EXPECT_EQ(dir.Read("good/z.pas"), kConverted);
    EXPECT_EQ(dir.Listing(), listing);
    for (const char* sub : {"bad", "good"}) {
      for (const auto& entry : std::filesystem::directory_iterator(dir / sub))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();  // no temp file
    }
  }
}

TEST(OrveltFmtWriteMetadata, ExtendedAttributesAndTheAclGoOverToTheNewFile) {
  TempDir dir;
  ::mkdir((dir / "inherits").c_str(), 0755);
  dir.Write("acl.pas", kSource, 0640);
  dir.Write("inherits/plain.pas", kSource, 0644);
  const std::string acl = AclGivingReadTo(65534);
  const std::string origin = "a test tree";
  if (::setxattr((dir / "acl.pas").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) !=
          0 ||
      ::setxattr((dir / "acl.pas").c_str(), "user.origin", origin.data(), origin.size(), 0) != 0) {
    GTEST_SKIP() << "the file system of the scratch directory keeps no ACLs or attributes";
  }
  // A new file in this directory would get an ACL that the source has not.
  ASSERT_EQ(
      ::setxattr((dir / "inherits").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0),
      0);
  const ino_t before = StatusOf(dir / "acl.pas").st_ino;
  const BinaryResult result =
      RunBinary({.args = {"-w", "-j2", "."}, .binary = kOrveltFmt, .dir = dir.path()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.Read("acl.pas"), kConverted);
  EXPECT_NE(StatusOf(dir / "acl.pas").st_ino, before);
  EXPECT_EQ(StatusOf(dir / "acl.pas").st_mode & 07777, 0640u);
  EXPECT_EQ(Attribute(dir / "acl.pas", "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute(dir / "acl.pas", "user.origin"), origin);
  EXPECT_EQ(dir.Read("inherits/plain.pas"), kConverted);
  EXPECT_EQ(StatusOf(dir / "inherits/plain.pas").st_mode & 07777, 0644u);
  EXPECT_EQ(Attribute(dir / "inherits/plain.pas", "system.posix_acl_access"), "");
}

TEST(OrveltFmtInterrupt, RemovesTheTemporaryFileAndEndsWith128PlusTheSignal) {
  // The signal comes when the first file's temporary file gets its name: once it is complete,
  // just before the rename, or, where files cannot be made without a name, as it is created and
  // before it is written. The files after it keep the run going, so the signal always finds it
  // at work.
  const std::string big = GeneratePascalText(4 << 20, 59);
  const std::string small = GeneratePascalText(256 << 10, 67);
  for (const bool withoutUnnamedFiles : {false, true}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(testing::Message() << "signal " << signal
                                      << (withoutUnnamedFiles ? ", named temporary files" : ""));
      TempDir dir;
      dir.Write("a.pas", big);
      std::string listing = "a.pas";
      for (int i = 10; i < 40; ++i) {
        const std::string name = std::string("b").append(std::to_string(i)).append(".pas");
        dir.Write(name, small);
        listing.append(" ").append(name);
      }
      const int watch = ::inotify_init1(IN_CLOEXEC);
      ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
      const pid_t child = StartFmt(dir.path(), {"-w", "-j1", "."}, withoutUnnamedFiles);
      alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
      ASSERT_GT(::read(watch, event, sizeof event), 0);
      EXPECT_TRUE(std::string(reinterpret_cast<inotify_event*>(event)->name).starts_with(".a.pas"));
      ::kill(child, signal);
      EXPECT_EQ(WaitFor(child), 128 + signal);
      ::close(watch);
      EXPECT_EQ(dir.Listing(), listing);  // no temporary file
      // Caught while writing it keeps the old bytes; caught after the rename, the new ones.
      const std::string after = dir.Read("a.pas");
      EXPECT_TRUE(after == big || after == ExpectedFmt(big));
      const std::string last = dir.Read("b39.pas");
      EXPECT_TRUE(last == small || last == ExpectedFmt(small));
    }
  }
}

// A diff fills the pipe of a reader that reads nothing: every thread of the run now waits, one to
// write and the others for it. An interrupt must still end the run, at once.
TEST(OrveltFmtInterrupt, EndsTheRunWhileEveryThreadWaitsForAStoppedReader) {
  TempDir dir;
  for (int i = 0; i < 20; ++i)
    dir.Write(std::string("f").append(std::to_string(10 + i)).append(".pas"),
              GeneratePascalText(100000, 200 + i));
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(120);
    ::execl(kOrveltFmt, "orvelt-fmt", "-d", "-j2", ".", static_cast<char*>(nullptr));
    ::_exit(122);
  }
  ::close(ends[1]);
  // The pipe is full once it holds what it can: the run waits on it from then on.
  const int capacity = ::fcntl(ends[0], F_GETPIPE_SZ);
  int held = 0;
  for (int wait = 0; wait < 1000 && held < capacity; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::ioctl(ends[0], FIONREAD, &held);
  }
  ASSERT_EQ(held, capacity);
  ::kill(child, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (int wait = 0; wait < 1000 && ended == 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ended = ::waitpid(child, &status, WNOHANG);
  }
  if (ended == 0) ::kill(child, SIGKILL), WaitFor(child);
  ::close(ends[0]);
  ASSERT_EQ(ended, child) << "still waiting ten seconds after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

TEST(OrveltFmtInterrupt, AKillAtAnyMomentLeavesEveryFileOldOrNew) {
  TempDir scratch;
  const std::string root = scratch / "tree";
  ::mkdir(root.c_str(), 0755);
  const PrivateTmpfs memory(root, "size=64m");  // fsync costs nothing there; a disk does as well
  constexpr int kFiles = 1000;
  std::vector<std::string> names, old, converted;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back(root + "/d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".pas");
    old.push_back(GeneratePascalText(1500, 1000 + i));
    converted.push_back(ExpectedFmt(old.back()));
  }
  for (int d = 0; d < 10; ++d)
    ::mkdir((root + "/d" + std::to_string(d)).c_str(), 0755);
  const auto restore = [&] {
    for (int i = 0; i < kFiles; ++i) {
      std::filesystem::remove(names[i]);
      const int fd = ::open(names[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_EQ(::write(fd, old[i].data(), old[i].size()), static_cast<ssize_t>(old[i].size()));
      ::close(fd);
    }
  };
  restore();
  // The length of a whole run sets the range of the moments.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(WaitFor(StartFmt(root, {"-c", "-j2", "."})), 1);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(61);
  for (int round = 0; round < 6; ++round) {
    restore();
    const auto moment =
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, span.count())(random));
    const pid_t child = StartFmt(root, {"-w", "-j2", "."});
    std::this_thread::sleep_for(moment);
    ::kill(child, SIGKILL);
    WaitFor(child);
    int renewed = 0;
    for (int i = 0; i < kFiles; ++i) {
      const std::string now = ReadFile(names[i]);
      ASSERT_TRUE(now == old[i] || now == converted[i]) << names[i] << " in round " << round;
      renewed += now == converted[i];
    }
    RecordProperty("renewed" + std::to_string(round), renewed);
  }
  // What a killed run leaves, the next completes: hidden leftovers are no sources.
  ASSERT_EQ(WaitFor(StartFmt(root, {"-w", "-j2", "."})), 0);
  for (int i = 0; i < kFiles; ++i)
    ASSERT_EQ(ReadFile(names[i]), converted[i]) << names[i];
}

// All the files of a tree, hidden ones too, by their paths below `root`, sorted.
std::vector<std::string> TreeNames(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(root).string());
  }
  std::ranges::sort(names);
  return names;
}

// Two killed runs, then a full run: the tree holds exactly its names, every file converted. The
// first run is killed while it writes the first file's new text (a fanotify mark holds the read
// of its second pass), the second at a random moment. Files made without a name leave nothing
// behind; named temporary files, where the file system has no unnamed ones, are left, and the
// next run removes each with a line.
TEST(OrveltFmtInterrupt, TwoKilledRunsThenAFullRunLeaveExactlyTheTreeConverted) {
  TempDir scratch;
  const std::string root = scratch / "tree";
  ::mkdir(root.c_str(), 0755);
  const PrivateTmpfs memory(root, "size=128m");  // fsync costs nothing there; a disk does as well
  constexpr int kFiles = 2000;
  std::vector<std::string> names, old, converted;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back(std::string("d")
                        .append(std::to_string(i % 20))
                        .append("/f")
                        .append(std::to_string(i))
                        .append(".pas"));
    old.push_back(GeneratePascalText(8000, 3000 + i));  // one block: one read to compare
    converted.push_back(ExpectedFmt(old.back()));
  }
  const std::vector<std::string> sortedNames = [&] {
    std::vector<std::string> sorted = names;
    std::ranges::sort(sorted);
    return sorted;
  }();
  const auto restore = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(root))
      std::filesystem::remove_all(entry.path());
    for (int d = 0; d < 20; ++d)
      ::mkdir((root + "/d" + std::to_string(d)).c_str(), 0755);
    for (int i = 0; i < kFiles; ++i) {
      const int fd = ::open((root + "/" + names[i]).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_EQ(::write(fd, old[i].data(), old[i].size()), static_cast<ssize_t>(old[i].size()));
      ::close(fd);
    }
  };
  const auto everyFileOldOrNew = [&](const char* when) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string now = ReadFile(root + "/" + names[i]);
      ASSERT_TRUE(now == old[i] || now == converted[i]) << names[i] << " " << when;
    }
  };
  restore();
  // The length of a whole run sets the range of the random moment.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(WaitFor(StartFmt(root, {"-w", "-j2", "."}, true)), 0);
  const long span = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  std::mt19937 random(67);
  for (const bool withoutUnnamedFiles : {false, true}) {
    SCOPED_TRACE(withoutUnnamedFiles ? "named temporary files" : "unnamed temporary files");
    restore();
    {
      const ReadPause pause(root + "/" + names[0], 2, [](pid_t run) { ::kill(run, SIGKILL); });
      if (!pause.active()) GTEST_SKIP() << "fanotify permission events are not available";
      EXPECT_EQ(WaitFor(StartFmt(root, {"-w", "-j2", "."}, withoutUnnamedFiles)), 128 + SIGKILL);
    }
    everyFileOldOrNew("after the first kill");
    // The first file's new text has a name only where it could not be made without one (the
    // other job may have one more); the next run, its process gone, removes what it left.
    if (withoutUnnamedFiles) {
      EXPECT_GE(TreeNames(root).size() - kFiles, 1u);
    }
    const auto moment =
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, span / 2)(random));
    const pid_t child = StartFmt(root, {"-w", "-j2", "."}, withoutUnnamedFiles);
    std::this_thread::sleep_for(moment);
    ::kill(child, SIGKILL);
    WaitFor(child);
    everyFileOldOrNew("after the second kill");
    const std::size_t leftovers = TreeNames(root).size() - kFiles;
    const BinaryResult full = RunBinary({.args = {"-w", "-j2", "."},
                                         .binary = kOrveltFmt,
                                         .dir = root,
                                         .withoutUnnamedFiles = withoutUnnamedFiles});
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(static_cast<std::size_t>(std::count(full.err.begin(), full.err.end(), '\n')),
              leftovers)
        << full.err;
    EXPECT_EQ(TreeNames(root), sortedNames);
    for (int i = 0; i < kFiles; ++i)
      ASSERT_EQ(ReadFile(root + "/" + names[i]), converted[i]) << names[i];
  }
}

// A temporary file whose process is gone is a leftover of a killed run: --write removes it and
// says so. One whose process lives, and anything but a regular file, stays; so does everything
// in the modes that only read.
TEST(OrveltFmtInterrupt, LeftoversOfKilledRunsAreRemovedByTheNextWrite) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  WaitFor(gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getpid());
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  dir.Write("a.pas", kSource);
  dir.Write(".a.pas.orvelt-" + dead + "-x1Yz9Q", "PROGRAM Half");
  dir.Write("sub/.b\nc.pas.orvelt-" + dead + "-000001", "");
  dir.Write(".a.pas.orvelt-" + alive + "-000001", "");  // another run at work
  dir.Write(".a.pas.orvelt-" + dead + "-0001", "");     // not a name of its making
  dir.Write(".notes.orvelt-" + dead + "-abcdefg", "");  // nor this
  ::mkdir((dir / (".d.orvelt-" + dead + "-000002")).c_str(), 0755);
  const std::string listing = dir.Listing();
  for (const std::string mode : {"-c", "-d"}) {
    EXPECT_EQ(RunBinary({.args = {mode, "."}, .binary = kOrveltFmt, .dir = dir.path()}).err, "");
    EXPECT_EQ(dir.Listing(), listing);
  }
  const BinaryResult result =
      RunBinary({.args = {"-w", "--verbose", "."}, .binary = kOrveltFmt, .dir = dir.path()});
  EXPECT_EQ(result.status, 0);
  // A leftover removed is no file of the run: the summary counts the one source.
  const std::string removed = ": removed this temporary file, which a run that was killed left\n";
  EXPECT_EQ(result.err, "orvelt-fmt: .a.pas.orvelt-" + dead + "-x1Yz9Q" + removed +
                            "orvelt-fmt: a.pas: rewritten\n"
                            "orvelt-fmt: \"sub/.b\\nc.pas.orvelt-" +
                            dead + "-000001\"" + removed +
                            "orvelt-fmt: 1 file rewritten, 0 unchanged (of 1)\n");
  EXPECT_FALSE(dir.Exists(".a.pas.orvelt-" + dead + "-x1Yz9Q"));
  EXPECT_FALSE(dir.Exists("sub/.b\nc.pas.orvelt-" + dead + "-000001"));
  for (const std::string& kept :
       {".a.pas.orvelt-" + alive + "-000001", ".a.pas.orvelt-" + dead + "-0001",
        ".notes.orvelt-" + dead + "-abcdefg", ".d.orvelt-" + dead + "-000002"}) {
    EXPECT_TRUE(dir.Exists(kept)) << kept;
  }
  EXPECT_EQ(dir.Read("a.pas"), kConverted);
}

}  // namespace
