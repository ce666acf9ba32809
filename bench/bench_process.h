// What the whole-program benchmarks share: running a command as a child process and measuring
// its wall time, processor time and peak memory, the scratch directory their inputs go in, the
// median of repeated runs, the command line as printed and the load average of the machine.
#pragma once

#include <string>
#include <vector>

/// A benchmark's command line: BINARY [RUNS].
struct BenchArguments {
  std::string binary;  ///< The binary measured, as an absolute path.
  int runs = 0;        ///< How often each figure is measured, at least 1.
};

/// Reads BINARY [RUNS], `defaultRuns` when RUNS is not given; dies with `usage` without BINARY.
BenchArguments ReadArguments(int argc, char** argv, const std::string& usage, int defaultRuns);

/// Where a measured child's standard output goes.
enum class Output { DevNull, Terminal };

struct Measurement {
  double seconds = 0;
  double cpuSeconds = 0;  ///< User and system time of the process and its children.
  long peakKiB = 0;
  int status = -1;  ///< The exit status; 128 when it ended by a signal.
};

/// Prints "NAME: MESSAGE" on standard error, NAME being the benchmark's, and exits with 2.
[[noreturn]] void Die(const std::string& message);

/// Runs `args` (args[0] an absolute path) in `dir` (the current directory when empty), standard
/// output on /dev/null or on a pseudo-terminal that is drained as fast as it fills.
Measurement Run(const std::vector<std::string>& args, const std::string& dir = {},
                Output output = Output::DevNull);

/// Makes a new directory named `prefix` plus six random characters on the disk of $TMPDIR (or
/// /tmp); returns its path.
std::string MakeScratchDirectory(const std::string& prefix);

double Median(std::vector<double> values);

/// The arguments joined by single spaces.
std::string Joined(const std::vector<std::string>& args);

/// The first figure of /proc/loadavg ("?" when it cannot be read): a ratio of two workers
/// means little on a busy machine.
std::string LoadAverage();
