#pragma once
// The OCR engine's own threads. PP-OCR reads an image as many independent
// pieces (the detector's tiles, then the recogniser's lines), and runs each
// piece on one thread: split inside a model's operators, two threads spend
// as much processor time handing each operator's few microseconds of work
// back and forth as they save, while pieces side by side need no hand-over
// at all. The threads wait for work asleep, so an idle engine costs nothing.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fenx {

class WorkerPool {
 public:
  // A pool of `threads` threads in all, the caller of each_index counted:
  // threads - 1 are started (fewer if the system refuses more).
  explicit WorkerPool(size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Calls work(i) once for every i below count, on the pool's threads and
  // the caller's, and returns when every call has returned. Calls may run
  // side by side: each must touch only what is its own. What a call throws
  // is thrown here once every call is over (the first, when several throw).
  // Not reentrant.
  void each_index(size_t count, const std::function<void(size_t)>& work);

  size_t threads() const { return workers_.size() + 1; }

 private:
  void serve();
  // Takes indices of the current job until none is left.
  void take_indices(const std::function<void(size_t)>& work, size_t count);

  std::mutex lock_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> workers_;
  const std::function<void(size_t)>* job_ = nullptr;
  size_t count_ = 0;
  size_t next_ = 0;
  size_t busy_ = 0;        // workers inside the current job
  size_t generation_ = 0;  // counts the jobs given, so a worker joins each once
  bool stopping_ = false;
  std::exception_ptr thrown_;
};

}  // namespace fenx
