// The ordered run of work on several threads: every outcome is taken once and in order, and no
// file is started more than the window ahead of the one taken, whatever the number of jobs, for
// counts around the window and with files of uneven cost, which make the helpers wait for room
// and the taker wait for a slot.
#include "fmt/parallel_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(RunInOrder, TakesEveryOutcomeOnceInOrderWithinTheWindow) {
  for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
    const std::size_t window = kWindowPerJob * jobs;
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, window - 1,
                                    window, window + 1, std::size_t{600}}) {
      SCOPED_TRACE("-j" + std::to_string(jobs) + ", " + std::to_string(count) + " files");
      std::atomic<std::size_t> takenSoFar{0};
      std::atomic<std::size_t> farthestAhead{0};
      std::vector<std::size_t> order;
      RunInOrder<int>(
          count, jobs,
          [&](std::size_t index, int& work) {
            ++work;
            const std::size_t ahead = index - takenSoFar.load();
            for (std::size_t seen = farthestAhead.load();
                 ahead > seen && !farthestAhead.compare_exchange_weak(seen, ahead);) {
            }
            // Every fifth file is slow, and so are runs of forty, so that threads wait for room
            // and for slots.
            if (index % 5 == 0 || (index / 40) % 3 == 1) {
              std::this_thread::sleep_for(std::chrono::microseconds(index % 2 == 0 ? 300 : 50));
            }
            return std::make_unique<std::size_t>(index * 3);  // an outcome that only moves
          },
          [&](std::size_t index, std::unique_ptr<std::size_t>& outcome) {
            ASSERT_NE(outcome, nullptr);
            EXPECT_EQ(*outcome, index * 3);
            order.push_back(index);
            takenSoFar = index + 1;
          });
      std::vector<std::size_t> expected(count);
      std::iota(expected.begin(), expected.end(), std::size_t{0});
      EXPECT_EQ(order, expected);
      // The taker records a file after it has made room for the next ones, so one more.
      EXPECT_LE(farthestAhead.load(), window);
    }
  }
}

// The scope pass keeps what it makes of every file, so a file that takes long must not hold up the
// others as the ordered window does: here the first file waits until every file outside its own
// block has been worked on, which needs the other thread to go on past it.
TEST(RunEach, WorksOnEveryIndexOnceAndGoesOnPastASlowOne) {
  for (const unsigned jobs : {1u, 2u, 8u}) {
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, kEachBlock, kEachBlock + 1, std::size_t{600}}) {
      SCOPED_TRACE("-j" + std::to_string(jobs) + ", " + std::to_string(count) + " files");
      std::vector<std::atomic<int>> runs(count);
      std::atomic<std::size_t> done{0};
      bool waitedInVain = false;
      RunEach<std::vector<std::size_t>>(
          count, jobs, [&](std::size_t index, std::vector<std::size_t>& seen) {
            if (index == 0 && jobs > 1) {
              const std::size_t others = count > kEachBlock ? count - kEachBlock : 0;
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              while (done.load() < others && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
              waitedInVain = done.load() < others;
            }
            seen.push_back(index);  // each thread's own value
            ++runs[index];
            ++done;
          });
      EXPECT_FALSE(waitedInVain);
      for (std::size_t index = 0; index < count; ++index)
        EXPECT_EQ(runs[index].load(), 1) << index;
    }
  }
}

}  // namespace
