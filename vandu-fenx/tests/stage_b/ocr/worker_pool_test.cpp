#include "stage_b/ocr/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fenx {
namespace {

// Every index is worked once, whatever the pool's size and the job's, and a
// pool serves job after job: a worker that wakes late for one job must
// neither miss the next nor touch the one that is over.
TEST(WorkerPool, WorksEveryIndexOnceInEveryJob) {
  for (size_t threads : {1u, 2u, 3u, 8u}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    for (size_t count : {0u, 1u, 2u, 7u, 100u}) {
      for (int job = 0; job < 50; ++job) {
        std::vector<std::atomic<int>> seen(count);
        pool.each_index(count, [&](size_t i) { seen[i]++; });
        for (size_t i = 0; i < count; ++i)
          ASSERT_EQ(seen[i].load(), 1) << threads << " threads, index " << i << " of " << count;
      }
    }
  }
}

TEST(WorkerPool, SpreadsTheWorkOverItsThreads) {
  WorkerPool pool(2);
  // Each call waits until two calls are inside at once: only a pool that
  // runs them side by side gets past the first.
  std::atomic<int> inside{0};
  std::set<std::thread::id> threads;
  std::mutex lock;
  pool.each_index(2, [&](size_t) {
    ++inside;
    while (inside.load() < 2) std::this_thread::yield();
    std::lock_guard<std::mutex> hold(lock);
    threads.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(threads.size(), 2u);
}

// What a call throws reaches the caller once every call is over, as when
// the calls are made in turn; the pool goes on serving.
TEST(WorkerPool, ThrowsWhatACallThrowsOnceAllAreOver) {
  for (size_t threads : {1u, 2u, 4u}) {
    WorkerPool pool(threads);
    std::atomic<int> done{0};
    try {
      pool.each_index(40, [&](size_t i) {
        if (i == 13) throw std::runtime_error("line 13");
        ++done;
      });
      ADD_FAILURE() << "nothing thrown with " << threads << " threads";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "line 13");
    }
    // In turn the throw ends the work; side by side the others finish.
    if (threads > 1) EXPECT_EQ(done.load(), 39);
    std::atomic<int> after{0};
    pool.each_index(5, [&](size_t) { ++after; });
    EXPECT_EQ(after.load(), 5);
  }
}

}  // namespace
}  // namespace fenx
