// orvelt-fmt --write when things go wrong, through the real binary: a size limit, a directory it
// may not write, a file it may not read and a file with several hard links each keep their old
// bytes while the other files go through; an interrupt removes the temporary file in progress;
// and a run killed outright at seeded moments leaves every file with its old or its new bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pascal_text.h"
#include "private_mount.h"
#include "run_binary.h"
#include "same_text.h"
#include "temp_dir.h"

namespace {

const std::string kSource = "PROGRAM Demo;\nBEGIN textcolor(Yellow) END.\n";
const std::string kConverted = "program Demo;\nbegin TextColor(Yellow) end.\n";

// Starts orvelt-fmt with `args` in `dir`, its output thrown away; for tests that signal it.
pid_t StartFmt(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"orvelt-fmt"};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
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
    EXPECT_EQ(dir.Read("good/a.pas"), kConverted);
    EXPECT_EQ(dir.Read("good/z.pas"), kConverted);
    EXPECT_EQ(dir.Listing(), listing);
    for (const char* sub : {"bad", "good"}) {
      for (const auto& entry : std::filesystem::directory_iterator(dir / sub))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();  // no temp file
    }
  }
}

TEST(OrveltFmtInterrupt, RemovesTheTemporaryFileAndEndsWith128PlusTheSignal) {
  // The signal comes when the first file's temporary file appears; the files after it keep the
  // run going, so the signal always finds it at work.
  const std::string big = GeneratePascalText(4 << 20, 59);
  const std::string small = GeneratePascalText(256 << 10, 67);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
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
    const pid_t child = StartFmt(dir.path(), {"-w", "-j1", "."});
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

}  // namespace
