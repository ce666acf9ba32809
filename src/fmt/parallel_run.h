// The files of a run converted on several threads and reported in their order. Each worker takes
// the next index from one counter and works on one file at a time with its own FileWork; the
// calling thread alone hands the outcomes on, in index order. Workers stay at most a window of
// files ahead of the one printed, so outcomes waiting to be printed never pile up: memory grows
// with the number of jobs, not with the number of files.
#pragma once

#include <cstddef>
#include <functional>

#include "fmt/file_pipeline.h"

/// Produces the outcome of file `index`, on any thread.
using ProduceOutcome = std::function<FileOutcome(std::size_t index, FileWork& work)>;
/// Takes the outcome of file `index`, on the calling thread, in index order.
using TakeOutcome = std::function<void(std::size_t index, FileOutcome& outcome)>;

/// Runs `produce` for the indexes 0 to count - 1 on `jobs` threads (on the calling thread alone
/// for one job) and hands each outcome to `take` in index order.
void RunInOrder(std::size_t count, unsigned jobs, const ProduceOutcome& produce,
                const TakeOutcome& take);

/// The number of processors this process may run on; at least 1.
unsigned AvailableProcessors();
