// This file implements the count of usable processors over sched_getaffinity(2); the workers
// themselves are the template in the header.
#include "fmt/parallel_run.h"

#include <sched.h>

unsigned AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}
