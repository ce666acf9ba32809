// This file implements the run of another program over posix_spawnp(3) and poll(2).
#include "os/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "os/descriptor_io.h"
#include "os/interrupts.h"

// The child gets this process's whole environment through posix_spawnp.
extern char** environ;

namespace {

// Reads both pipes until each ends, so that neither fills up while the child waits on the other.
void Collect(int outFd, int errFd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds = {{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  std::array<std::string*, 2> into = {&out, &err};
  char buffer[65536];
  // `open` counts pipes not yet at their end; the loop stops when both have ended.
  for (int open = 2; open > 0;) {
    // Any poll failure other than EINTR stops collecting and keeps what arrived so far.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ReadSome(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        // poll skips a negative descriptor, so an ended pipe is no longer watched. A read error
        // counts as an end too.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv) {
  ChildResult result;
  int outPipe[2], errPipe[2];
  // O_CLOEXEC keeps the child from inheriting extra pipe ends. Only the dup2 copies on descriptors
  // 1 and 2 stay open in it.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    result.startError = errno;
    return result;
  }
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    result.startError = errno;
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Resetting these to default undoes an ignored SIGXFSZ or SIGPIPE of this process, which exec
  // would otherwise pass on.
  for (const int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (spawned == 0) Collect(outPipe[0], errPipe[0], result.out, result.err);
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  // posix_spawnp returns its error number instead of setting errno.
  if (spawned != 0) {
    result.startError = spawned;
    return result;
  }
  int wait = 0;
  while (::waitpid(pid, &wait, 0) < 0) {
    // A waitpid failure other than EINTR leaves status at -1.
    if (errno != EINTR) return result;
  }
  // Exit 3 gives 3; an end by signal 9 gives 128 + 9 = 137.
  result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : kSignalStatusBase + WTERMSIG(wait);
  return result;
}
