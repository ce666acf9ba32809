// Work over the files of a run on several threads, handed on in their order. The calling thread
// and jobs - 1 helpers take the next indexes from one counter (a helper a few at a time) and work
// on one file at a time with a Work value of their own; the calling thread alone takes the
// outcomes, in index order, between files of its own. Nobody runs more than a window of files ahead
// of the one taken, so outcomes waiting to be taken never pile up: memory grows with the number of
// jobs, not with the number of files. A pass of the run is one call: the modes use it with FileWork
// and FileOutcome, and a pass that gathers something else from every file first can use it with
// types of its own.
//
// A file can take a few microseconds, so the hand-over takes no lock: each slot of the window has
// a flag that its producer sets and the taker clears, and the taker publishes how many it has
// taken. A thread sleeps only when what it waits for is not there yet (the taker when it has no
// file of its own left to work on, a helper when the window is full), and only a thread that
// sleeps is woken: the taker when the slot it waits for is filled, a helper when half the window
// is free. Nobody spins or yields, which on a busy machine would hand the processor to other
// programs for a whole time slice.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

/// How many files a worker may run ahead of the one taken, per job.
inline constexpr std::size_t kWindowPerJob = 8;

/// How many consecutive indexes a helper takes from the counter at once.
inline constexpr std::size_t kIndexBatch = 2;
static_assert(kIndexBatch <= kWindowPerJob);

/// Runs `produce(index, work)` for the indexes 0 to count - 1 on `jobs` threads, the calling
/// thread among them, each with its own default-made `Work`, and hands each outcome to
/// `take(index, outcome)` on the calling thread in index order.
template <typename Work, typename Produce, typename Take>
void RunInOrder(std::size_t count, unsigned jobs, const Produce& produce, const Take& take) {
  using Outcome = std::invoke_result_t<const Produce&, std::size_t, Work&>;
  Work own;
  if (jobs <= 1 || count <= 1) {
    for (std::size_t index = 0; index < count; ++index) {
      Outcome outcome = produce(index, own);
      take(index, outcome);
    }
    return;
  }
  struct Slot {
    std::optional<Outcome> outcome;
    std::atomic<bool> filled{false};  // set by the producer of the file, cleared by the taker
  };
  const std::size_t window = kWindowPerJob * jobs;
  std::vector<Slot> slots(window);  // file i waits in slot i % window
  std::atomic<std::size_t> taken{0};
  std::atomic<std::size_t> next{0};
  // Who sleeps and on what: the index the taker waits for (count when none) and the count of
  // outcomes taken at which the helpers that wait for room are to be woken (none: the largest
  // value). Each sets its mark under the mutex before it checks what it waits for, and a thread
  // that changes that checks the mark after it, so a wake-up is never lost.
  std::mutex sleep;
  std::condition_variable filledOne, freedRoom;
  std::atomic<std::size_t> takerWaitsFor{count};
  constexpr std::size_t kNobody = std::numeric_limits<std::size_t>::max();
  std::atomic<std::size_t> wakeHelpersAt{kNobody};

  const auto fill = [&](std::size_t index, Work& work) {
    Slot& slot = slots[index % window];
    slot.outcome.emplace(produce(index, work));
    slot.filled.store(true);
    if (takerWaitsFor.load() == index) {
      const std::lock_guard lock(sleep);
      filledOne.notify_one();
    }
  };
  const auto hasRoom = [&](std::size_t index) { return index < taken.load() + window; };
  // A helper out of room sleeps until half the window is free again, not just one slot: woken
  // for every file taken, it would take turns with the taker file by file when the two share a
  // processor.
  const auto waitForRoom = [&](std::size_t index) {
    const std::size_t wakeAt = index + 1 - window / 2;
    std::unique_lock lock(sleep);
    while (taken.load() < wakeAt) {
      wakeHelpersAt.store(std::min(wakeHelpersAt.load(), wakeAt));
      if (taken.load() >= wakeAt) break;
      freedRoom.wait(lock);
    }
  };

  // Batches are handed out in increasing order and each thread works through its own in
  // increasing order, so the lowest file not yet taken always has a thread that may go on.
  const auto help = [&] {
    Work helper;
    for (std::size_t first; (first = next.fetch_add(kIndexBatch)) < count;) {
      for (std::size_t index = first; index < std::min(first + kIndexBatch, count); ++index) {
        if (!hasRoom(index)) waitForRoom(index);
        fill(index, helper);
      }
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < std::min<std::size_t>(jobs, count); ++i)
    helpers.emplace_back(help);

  for (std::size_t index = 0; index < count;) {
    Slot& slot = slots[index % window];
    if (slot.filled.load()) {
      Outcome outcome = std::move(*slot.outcome);
      slot.outcome.reset();
      slot.filled.store(false);
      taken.store(index + 1);
      if (index + 1 >= wakeHelpersAt.load()) {
        const std::lock_guard lock(sleep);
        wakeHelpersAt.store(kNobody);
        freedRoom.notify_all();
      }
      take(index, outcome);
      ++index;
      continue;
    }
    // The taker must never wait for room, so it takes a file only inside the window; and one at
    // a time, so that it soon comes back to take what the helpers made.
    const std::size_t end = std::min(count, index + window);
    std::size_t mine = next.load();
    while (mine < end && !next.compare_exchange_weak(mine, mine + 1)) {
    }
    if (mine < end) {
      fill(mine, own);
    } else {
      std::unique_lock lock(sleep);
      takerWaitsFor.store(index);
      filledOne.wait(lock, [&] { return slot.filled.load(); });
      takerWaitsFor.store(count);
    }
  }
  for (std::thread& helper : helpers)
    helper.join();
}

/// The number of processors this process may run on; at least 1.
unsigned AvailableProcessors();
