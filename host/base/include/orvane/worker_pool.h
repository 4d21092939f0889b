#pragma once
// A bounded set of worker threads with a queue: jobs beyond the thread limit
// wait their turn instead of each getting a thread of its own. Threads are
// started as jobs need them, up to the limit, and then kept.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace orvane {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t maxThreads);
  // Stops as stop() does, waiting up to 2 s.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a job; false (and the job is dropped) once the pool is stopping.
  bool post(std::function<void()> job);

  // Stops taking jobs, drops the queued ones (their captures are destroyed) and
  // waits up to `wait` for running jobs to return. Returns false when some are
  // still running then: their threads are left to end on their own.
  bool stop(std::chrono::milliseconds wait);

  std::size_t maxThreads() const;
  // Threads started so far (never more than maxThreads()).
  std::size_t threads() const;
  // Jobs waiting for a thread.
  std::size_t queued() const;
  // Largest number of jobs that were waiting at once.
  std::size_t peakQueued() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace orvane
