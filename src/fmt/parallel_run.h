// Work over the files of a run on several threads, handed on in their order: oneTBB's pipeline
// with a serial stage that hands out the indexes, a parallel stage that works on one file at a
// time with a Work value of the thread's own, and a serial stage that takes the outcomes in index
// order. At most a window of files is in flight, so outcomes waiting to be taken never pile up:
// memory grows with the number of jobs, not with the number of files. A pass of the run is one
// call: the modes use it with FileWork and FileOutcome. A pass that keeps what it makes of every
// file (the scope pass) has no outcomes to hand on, and works on the files in no order instead,
// so that a file that takes long holds up no other: oneTBB's parallel loop, a few files a task.
#pragma once

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>

#include <cstddef>
#include <type_traits>
#include <utility>

/// How many files may be in flight at once, per job.
inline constexpr std::size_t kWindowPerJob = 8;

/// Runs `body` on the calling thread in an arena of `jobs` threads, so that the parallel work it
/// starts has as many threads as asked for, also beyond the processors (by default the library
/// allows no more than there are, and says so on standard error).
template <typename Body>
void RunOnThreads(unsigned jobs, const Body& body) {
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, jobs);
  tbb::task_arena arena(static_cast<int>(jobs), /*reserved_for_masters=*/1);
  arena.execute(body);
}

/// Runs `produce(index, work)` for the indexes 0 to count - 1 on `jobs` threads, the calling
/// thread among them, each with its own default-made `Work`, and hands each outcome to
/// `take(index, outcome)` in index order, one at a time.
template <typename Work, typename Produce, typename Take>
void RunInOrder(std::size_t count, unsigned jobs, const Produce& produce, const Take& take) {
  using Outcome = std::invoke_result_t<const Produce&, std::size_t, Work&>;
  if (jobs <= 1 || count <= 1) {
    Work own;
    for (std::size_t index = 0; index < count; ++index) {
      Outcome outcome = produce(index, own);
      take(index, outcome);
    }
    return;
  }
  struct Done {
    std::size_t index;
    Outcome outcome;
  };
  tbb::enumerable_thread_specific<Work> works;
  std::size_t next = 0;
  RunOnThreads(jobs, [&] {
    tbb::parallel_pipeline(
        kWindowPerJob * jobs,
        tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                            [&](tbb::flow_control& control) -> std::size_t {
                                              if (next == count) control.stop();
                                              return next++;
                                            }) &
            tbb::make_filter<std::size_t, Done>(tbb::filter_mode::parallel,
                                                [&](std::size_t index) {
                                                  return Done{index, produce(index, works.local())};
                                                }) &
            tbb::make_filter<Done, void>(tbb::filter_mode::serial_in_order,
                                         [&](Done done) { take(done.index, done.outcome); }));
  });
}

/// How many indexes RunEach hands a thread at once.
inline constexpr std::size_t kEachBlock = 4;

/// Runs `work(index, value)` for the indexes 0 to count - 1 on `jobs` threads, the calling thread
/// among them, a few indexes at a time and in no particular order, each thread with its own
/// default-made `Value`: for a pass that keeps what it makes of every file, where a file that
/// takes long should hold up no other (RunInOrder's window waits for it).
template <typename Value, typename Work>
void RunEach(std::size_t count, unsigned jobs, const Work& work) {
  if (jobs <= 1 || count <= 1) {
    Value own;
    for (std::size_t index = 0; index < count; ++index)
      work(index, own);
    return;
  }
  tbb::enumerable_thread_specific<Value> values;
  RunOnThreads(jobs, [&] {
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, count, kEachBlock),
        [&](const tbb::blocked_range<std::size_t>& block) {
          Value& value = values.local();
          for (std::size_t index = block.begin(); index != block.end(); ++index)
            work(index, value);
        },
        tbb::simple_partitioner());
  });
}

/// The number of processors this process may run on; at least 1.
unsigned AvailableProcessors();
