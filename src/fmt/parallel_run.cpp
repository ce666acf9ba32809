// This file implements the workers over std::thread, one atomic counter and a ring of slots.
#include "fmt/parallel_run.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How many files a worker may run ahead of the printer, per job.
constexpr std::size_t kWindowPerJob = 4;

struct Slot {
  bool ready = false;
  FileOutcome outcome;
};

}  // namespace

void RunInOrder(std::size_t count, unsigned jobs, const ProduceOutcome& produce,
                const TakeOutcome& take) {
  if (jobs <= 1 || count <= 1) {
    FileWork work;
    for (std::size_t index = 0; index < count; ++index) {
      FileOutcome outcome = produce(index, work);
      take(index, outcome);
    }
    return;
  }
  const std::size_t window = kWindowPerJob * jobs;
  std::vector<Slot> slots(window);  // file i waits in slot i % window
  std::mutex mutex;
  std::condition_variable filled, freed;
  std::size_t printed = 0;  // guarded by mutex
  std::atomic<std::size_t> next{0};

  const auto work = [&] {
    FileWork buffers;
    for (std::size_t index; (index = next++) < count;) {
      {
        std::unique_lock lock(mutex);
        freed.wait(lock, [&] { return index < printed + window; });
      }
      FileOutcome outcome = produce(index, buffers);
      {
        const std::lock_guard lock(mutex);
        slots[index % window] = {true, std::move(outcome)};
      }
      filled.notify_one();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < std::min<std::size_t>(jobs, count); ++i)
    workers.emplace_back(work);
  for (std::size_t index = 0; index < count; ++index) {
    FileOutcome outcome;
    {
      std::unique_lock lock(mutex);
      Slot& slot = slots[index % window];
      filled.wait(lock, [&] { return slot.ready; });
      outcome = std::move(slot.outcome);
      slot = {};
      printed = index + 1;
    }
    freed.notify_all();
    take(index, outcome);
  }
  for (std::thread& worker : workers)
    worker.join();
}

unsigned AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}
