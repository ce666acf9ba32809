#include "os/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "temp_dir.h"

namespace {

TEST(WholeFile, ReadsEveryByteAndRefusesWhatIsNoFile) {
  TempDir dir;
  // Larger than one read's chunk and not a multiple of it, with NUL and CR bytes inside.
  std::string large;
  for (int i = 0; i < 70001; ++i)
    large += static_cast<char>(i % 251);
  dir.Write("empty.txt", "");
  dir.Write("large.bin", large);
  dir.Write("small.txt", "unit A;\r\n");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);

  struct Case {
    const char* name;
    bool regularOnly;
    int error;  // 0 when the read succeeds
    std::string bytes;
  };
  const Case cases[] = {
      {"empty.txt", false, 0, ""},
      {"large.bin", true, 0, large},
      {"small.txt", true, 0, "unit A;\r\n"},  // after a larger file in the same buffer
      {"missing", false, ENOENT, ""},
      {"folder", false, EISDIR, ""},
      {"folder", true, EISDIR, ""},
      // Refused without waiting for a writer that never comes.
      {"fifo", true, EINVAL, ""},
  };
  FileBuffer buffer;  // one for all, as a worker of the declaration pass keeps it
  for (const Case& c : cases) {
    std::string bytes = "left over from the previous file";
    errno = 0;
    const bool read = ReadWholeFile(dir / c.name, bytes, c.regularOnly);
    const int error = errno;
    EXPECT_EQ(read, c.error == 0) << c.name;
    EXPECT_EQ(read ? 0 : error, c.error) << c.name;
    if (read) {
      EXPECT_EQ(bytes, c.bytes) << c.name;
    }
    errno = 0;
    const bool readIntoBuffer = ReadWholeFile(dir / c.name, buffer, c.regularOnly);
    const int bufferError = errno;
    EXPECT_EQ(readIntoBuffer, c.error == 0) << c.name;
    EXPECT_EQ(readIntoBuffer ? 0 : bufferError, c.error) << c.name;
    if (readIntoBuffer) {
      EXPECT_EQ(buffer.View(), c.bytes) << c.name;
    }
  }
}

TEST(WholeFile, ReadsAFileThatStatesNoSizeToItsEnd) {
  // Files of /proc have the size 0 and yet content: they are read until a read finds the end.
  std::string bytes;
  FileBuffer buffer;
  ASSERT_TRUE(ReadWholeFile("/proc/self/maps", bytes));
  ASSERT_TRUE(ReadWholeFile("/proc/self/maps", buffer));
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_GT(buffer.View().size(), 0u);
  EXPECT_EQ(buffer.View().back(), '\n');
}

TEST(WholeFile, ReadAllAppendsWhatAPipeDeliversToItsEnd) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const std::string sent(40000, 'x');
  // Larger than the pipe's buffer: a writer child fills it while the reader drains it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    for (std::size_t done = 0; done < 3 * sent.size();) {
      const ssize_t put = ::write(pipeEnds[1], sent.data(), sent.size());
      if (put <= 0) ::_exit(1);
      done += static_cast<std::size_t>(put);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string bytes = "kept:";
  EXPECT_TRUE(ReadAll(pipeEnds[0], bytes));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(bytes.size(), 5 + 3 * sent.size());
  EXPECT_EQ(bytes.substr(0, 5), "kept:");
}

}  // namespace
