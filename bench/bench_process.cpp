// This file implements the benchmarks' child processes over fork, forkpty, execv and wait4.
#include "bench_process.h"

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

void Die(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  std::exit(2);
}

// A RUNS that is not a positive number counts as 1: "abc" and "-3" both give 1, because atoi
// returns 0 and -3 and max raises them.
BenchArguments ReadArguments(int argc, char** argv, const std::string& usage, int defaultRuns) {
  if (argc < 2) Die("usage: " + usage);
  return {std::filesystem::absolute(argv[1]).string(),
          argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultRuns};
}

Measurement Run(const std::vector<std::string>& args, const std::string& dir, Output output) {
  // The pointers point into `args`, which outlives the execv in the child; execv needs the list to
  // end with nullptr.
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // What this process printed must not wait in its buffer while the child runs.
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  int master = -1;
  const pid_t child =
      output == Output::Terminal ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
  if (child < 0) Die("cannot fork");
  if (child == 0) {
    // The child exits with 126 when it cannot redirect or change directory, and with 127 when
    // execv fails, so each failure shows in the status.
    if (output == Output::DevNull) {
      const int null = ::open("/dev/null", O_WRONLY);
      if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) ::_exit(126);
    }
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The pseudo-terminal is read until read returns 0 or fails. This happens before wait4, or a
  // child whose output filled the terminal would block and never be reaped.
  if (master >= 0) {
    static std::vector<char> drain(1 << 20);
    while (::read(master, drain.data(), drain.size()) > 0) {
    }
    ::close(master);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) Die("cannot wait");
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // Converts a timeval to seconds: 1 s and 500000 µs give 1.5.
  const auto cpu = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {elapsed.count(), cpu(usage.ru_utime) + cpu(usage.ru_stime), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128};
}

std::string MakeScratchDirectory(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) Die("cannot make a scratch directory");
  return dir;
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  // With an even count this takes the upper middle value: {1, 2, 3, 4} gives 3.
  return values[values.size() / 2];
}

std::string Joined(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args)
    line += (line.empty() ? "" : " ") + arg;
  return line;
}

std::string LoadAverage() {
  FILE* file = std::fopen("/proc/loadavg", "r");
  char load[32] = "?";
  if (file != nullptr) {
    // The first whitespace-separated field is read, at most 31 characters.
    if (std::fscanf(file, "%31s", load) != 1) load[0] = '?', load[1] = 0;
    std::fclose(file);
  }
  return load;
}
