/*
 * Runs posted jobs on at most `max` detached threads, which share one State through a shared_ptr.
 * post() queues a job under the mutex and starts a thread only when queued jobs outnumber idle
 * threads and the limit allows. Each thread loops in run(), taking jobs front first and running
 * them with the lock released. stop() sets `stopping`, swaps the queue out, wakes every thread and
 * waits on `ended` until `running` reaches zero or the time runs out.
 */
#include "orvane/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orvane {

// Shared with the threads, so a thread left running after stop() never
// touches freed memory.
struct WorkerPool::State {
  std::mutex mu;
  std::condition_variable work;   // a job was queued, or stopping
  std::condition_variable ended;  // a thread ended
  std::deque<std::function<void()>> jobs;
  std::size_t max = 1;
  std::size_t started = 0;
  std::size_t idle = 0;
  std::size_t running = 0;  // threads not yet ended
  std::size_t peakQueued = 0;
  bool stopping = false;

  static void run(const std::shared_ptr<State>& self) {
    std::unique_lock lock(self->mu);
    while (true) {
      ++self->idle;
      // `idle` counts threads parked here, which post() reads to decide whether a new thread is
      // needed.
      self->work.wait(lock, [&] { return self->stopping || !self->jobs.empty(); });
      --self->idle;
      // `stopping` is checked first, so a woken thread takes no job once stop() has begun.
      if (self->stopping) break;
      auto job = std::move(self->jobs.front());
      self->jobs.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // captures go before the lock is taken again
      lock.lock();
    }
    --self->running;
    self->ended.notify_all();
  }
};

WorkerPool::WorkerPool(std::size_t maxThreads) : state_(std::make_shared<State>()) {
  // A limit of 0 becomes 1, so queued jobs can always get a thread.
  state_->max = maxThreads == 0 ? 1 : maxThreads;
}

WorkerPool::~WorkerPool() { stop(std::chrono::seconds(2)); }

bool WorkerPool::post(std::function<void()> job) {
  std::unique_lock lock(state_->mu);
  if (state_->stopping) return false;
  state_->jobs.push_back(std::move(job));
  // With 1 idle thread, 2 queued jobs, 1 started and max 2, a second thread starts; with 2 idle
  // threads it would not.
  if (state_->idle < state_->jobs.size() && state_->started < state_->max) {
    ++state_->started;
    ++state_->running;
    std::thread([s = state_] { State::run(s); }).detach();
  }
  if (state_->jobs.size() > state_->peakQueued) state_->peakQueued = state_->jobs.size();
  state_->work.notify_one();
  return true;
}

bool WorkerPool::stop(std::chrono::milliseconds wait) {
  std::deque<std::function<void()>> dropped;
  bool done;
  {
    std::unique_lock lock(state_->mu);
    state_->stopping = true;
    dropped.swap(state_->jobs);
    state_->work.notify_all();
    // Returns false when the wait ends with threads still running.
    done = state_->ended.wait_for(lock, wait, [&] { return state_->running == 0; });
  }
  return done;  // `dropped` is destroyed outside the lock
}

std::size_t WorkerPool::maxThreads() const { return state_->max; }

std::size_t WorkerPool::threads() const {
  std::lock_guard lock(state_->mu);
  return state_->started;
}

std::size_t WorkerPool::queued() const {
  std::lock_guard lock(state_->mu);
  return state_->jobs.size();
}

std::size_t WorkerPool::peakQueued() const {
  std::lock_guard lock(state_->mu);
  return state_->peakQueued;
}

}  // namespace orvane
