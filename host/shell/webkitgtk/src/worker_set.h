#pragma once
// Threads that serve one request or one bridge call each. The shell waits for
// them (for a while) when the run ends.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orvane::shell {

class WorkerSet {
 public:
  void spawn(std::function<void()> work) {
    {
      std::lock_guard lock(mu_);
      ++running_;
    }
    std::thread([this, work = std::move(work)] {
      work();
      std::lock_guard lock(mu_);
      if (--running_ == 0) idle_.notify_all();
    }).detach();
  }

  // True when every worker ended within `limit`.
  bool waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mu_);
    return idle_.wait_for(lock, limit, [this] { return running_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable idle_;
  int running_ = 0;
};

}  // namespace orvane::shell
