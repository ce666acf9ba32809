#include "os/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "temp_dir.h"

namespace {

TEST(WholeFile, ReadsEveryByteUpToTheLimitAndRefusesWhatIsNoFile) {
  TempDir dir;
  // Larger than one read's chunk and not a multiple of it, with NUL and CR bytes inside.
  std::string large;
  for (int i = 0; i < 70001; ++i)
    large += static_cast<char>(i % 251);
  dir.Write("empty.txt", "");
  dir.Write("large.bin", large);
  dir.Write("small.txt", "unit A;\r\n");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);

  struct Case {
    std::string path;
    std::size_t limit;
    WholeFileRead read;
    int error;  // errno after a failure
    std::string bytes;
  };
  const Case cases[] = {
      {dir / "empty.txt", 10, WholeFileRead::Read, 0, ""},
      {dir / "large.bin", large.size(), WholeFileRead::Read, 0, large},
      {dir / "large.bin", large.size() - 1, WholeFileRead::Failed, EFBIG, ""},
      {dir / "small.txt", kNoSizeLimit, WholeFileRead::Read, 0, "unit A;\r\n"},
      {dir / "missing", 10, WholeFileRead::Failed, ENOENT, ""},
      {dir / "folder", 10, WholeFileRead::NotAFile, 0, ""},
      // A device that never ends, refused before it is read.
      {"/dev/zero", 10, WholeFileRead::NotAFile, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
    std::string bytes = "left over from the previous file";
    errno = 0;
    const WholeFileRead read = ReadWholeFile(c.path, bytes, c.limit);
    EXPECT_EQ(read, c.read);
    const int error = errno;
    if (read == WholeFileRead::Failed) {
      EXPECT_EQ(error, c.error);
    }
    if (read == WholeFileRead::Read) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

TEST(WholeFile, ReadsFilesOneAfterAnotherIntoOneBuffer) {
  TempDir dir;
  std::string large(70001, 'x');
  large[12345] = '\0';
  dir.Write("large.bin", large);
  dir.Write("small.txt", "unit A;\r\n");
  FileBuffer buffer;  // one for all, as a worker of the declaration pass keeps it
  for (const std::string name : {"large.bin", "small.txt", "large.bin"}) {
    const int fd = ::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat status;
    ASSERT_EQ(::fstat(fd, &status), 0);
    EXPECT_TRUE(ReadAll(fd, buffer, static_cast<std::size_t>(status.st_size)));
    ::close(fd);
    EXPECT_EQ(buffer.View(), dir.Read(name)) << name;
  }
}

TEST(WholeFile, ReadsAFileThatStatesNoSizeToItsEnd) {
  // Files of /proc have the size 0 and yet content: they are read until a read finds the end.
  std::string bytes;
  FileBuffer buffer;
  ASSERT_EQ(ReadWholeFile("/proc/self/maps", bytes, kNoSizeLimit), WholeFileRead::Read);
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  ASSERT_TRUE(ReadAll(fd, buffer, 0));
  ::close(fd);
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_GT(buffer.View().size(), 0u);
  EXPECT_EQ(buffer.View().back(), '\n');
}

// Sends 120,000 bytes into a pipe from a child, larger than the pipe's buffer, so that the child
// fills it while the reader drains it; returns the reading end.
int PipeFromWriter(pid_t& child) {
  int pipeEnds[2];
  EXPECT_EQ(::pipe(pipeEnds), 0);
  child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const std::string sent(40000, 'x');
    for (int i = 0; i < 3; ++i) {
      if (::write(pipeEnds[1], sent.data(), sent.size()) <= 0) ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  return pipeEnds[0];
}

TEST(WholeFile, ReadAllAppendsWhatAPipeDeliversUpToTheLimit) {
  for (const std::size_t limit : {kNoSizeLimit, std::size_t{120000}, std::size_t{100000}}) {
    SCOPED_TRACE(limit);
    pid_t child;
    const int fd = PipeFromWriter(child);
    std::string bytes = "kept:";
    errno = 0;
    const bool read = ReadAll(fd, bytes, 0, limit);
    const int error = errno;
    ::close(fd);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(bytes.substr(0, 5), "kept:");
    if (limit >= 120000) {
      EXPECT_TRUE(read);
      EXPECT_EQ(bytes.size(), 5u + 120000);
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(error, EFBIG);
      EXPECT_LE(bytes.size(), 5 + limit + 1);  // it stopped at the limit
    }
  }
}

}  // namespace
