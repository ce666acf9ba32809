// Work over the files of a run on several threads, handed on in their order. Each worker takes
// the next index from one counter and works on one file at a time with a Work value of its own;
// the calling thread alone takes the outcomes, in index order. Workers stay at most a window of
// files ahead of the one taken, so outcomes waiting to be taken never pile up: memory grows with
// the number of jobs, not with the number of files. A pass of the run is one call: the modes use
// it with FileWork and FileOutcome, and a pass that gathers something else from every file first
// can use it with types of its own.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

/// How many files a worker may run ahead of the one taken, per job.
inline constexpr std::size_t kWindowPerJob = 4;

/// Runs `produce(index, work)` for the indexes 0 to count - 1 on `jobs` threads (on the calling
/// thread alone for one job), each thread with its own default-made `Work`, and hands each
/// outcome to `take(index, outcome)` on the calling thread in index order.
template <typename Work, typename Produce, typename Take>
void RunInOrder(std::size_t count, unsigned jobs, const Produce& produce, const Take& take) {
  using Outcome = std::invoke_result_t<const Produce&, std::size_t, Work&>;
  if (jobs <= 1 || count <= 1) {
    Work work;
    for (std::size_t index = 0; index < count; ++index) {
      Outcome outcome = produce(index, work);
      take(index, outcome);
    }
    return;
  }
  const std::size_t window = kWindowPerJob * jobs;
  std::vector<std::optional<Outcome>> slots(window);  // file i waits in slot i % window
  std::mutex mutex;
  std::condition_variable filled, freed;
  std::size_t taken = 0;  // guarded by mutex
  std::atomic<std::size_t> next{0};

  const auto work = [&] {
    Work own;
    for (std::size_t index; (index = next++) < count;) {
      {
        std::unique_lock lock(mutex);
        freed.wait(lock, [&] { return index < taken + window; });
      }
      Outcome outcome = produce(index, own);
      {
        const std::lock_guard lock(mutex);
        slots[index % window].emplace(std::move(outcome));
      }
      filled.notify_one();
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < std::min<std::size_t>(jobs, count); ++i)
    workers.emplace_back(work);
  for (std::size_t index = 0; index < count; ++index) {
    std::optional<Outcome> outcome;
    {
      std::unique_lock lock(mutex);
      std::optional<Outcome>& slot = slots[index % window];
      filled.wait(lock, [&] { return slot.has_value(); });
      outcome.swap(slot);
      taken = index + 1;
    }
    freed.notify_all();
    take(index, *outcome);
  }
  for (std::thread& worker : workers)
    worker.join();
}

/// The number of processors this process may run on; at least 1.
unsigned AvailableProcessors();
