#pragma once
// The shell's run context as the host core sees it: a cancellation signal for
// outgoing requests and the way to ask the shell to end the run. The shell
// (GTK, or any other) provides the implementation.
#include <atomic>

namespace orvane {

class RunContext {
 public:
  virtual ~RunContext() = default;
  // True once the run is ending; long requests should stop.
  virtual bool cancelled() const = 0;
  // Ask the shell to close the window and end the run. Callable from any thread.
  virtual void requestQuit() = 0;
};

// Used wherever the shell has not handed over its context yet.
class BackgroundContext final : public RunContext {
 public:
  bool cancelled() const override { return false; }
  void requestQuit() override {}
  static BackgroundContext& instance() {
    static BackgroundContext ctx;
    return ctx;
  }
};

}  // namespace orvane
