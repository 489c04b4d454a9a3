#include "stage_b/ocr/worker_pool.h"

#include <exception>
#include <system_error>
#include <utility>

namespace fenx {

WorkerPool::WorkerPool(size_t threads) {
  for (size_t t = 1; t < threads; ++t) {
    try {
      workers_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      break;  // fewer threads: the ones started and the caller share the work
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::take_indices(const std::function<void(size_t)>& work, size_t count) {
  std::unique_lock<std::mutex> hold(lock_);
  while (next_ < count) {
    const size_t index = next_++;
    hold.unlock();
    std::exception_ptr thrown;
    try {
      work(index);
    } catch (...) {
      thrown = std::current_exception();
    }
    hold.lock();
    if (thrown && !thrown_) thrown_ = thrown;
  }
}

void WorkerPool::serve() {
  size_t seen = 0;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    // A job that was over before this worker woke.
    if (!job_) continue;
    const std::function<void(size_t)>& work = *job_;
    const size_t count = count_;
    ++busy_;
    hold.unlock();
    take_indices(work, count);
    hold.lock();
    if (--busy_ == 0) finished_.notify_all();
  }
}

void WorkerPool::each_index(size_t count, const std::function<void(size_t)>& work) {
  if (count == 0) return;
  if (workers_.empty() || count == 1) {
    for (size_t i = 0; i < count; ++i) work(i);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    thrown_ = nullptr;
    job_ = &work;
    count_ = count;
    next_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  take_indices(work, count);
  std::unique_lock<std::mutex> hold(lock_);
  // Every index is taken; wait for the workers still inside a call. A worker
  // that wakes only now finds no index left and leaves at once.
  finished_.wait(hold, [&] { return busy_ == 0; });
  job_ = nullptr;
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
}

}  // namespace fenx
