#pragma once
// The object whose methods the page calls through the host bridge.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "orvane/api_proxy.h"
#include "orvane/bridge_call.h"
#include "orvane/local_agent.h"
#include "orvane/run_context.h"
#include "orvane/update/client_update_checker.h"

namespace orvane {

class App final : public BridgeTarget {
 public:
  App(localagent::Service& agent, update::ClientUpdateChecker& clientUpdate, DesktopAPIProxy& proxy)
      : agent_(agent), clientUpdate_(clientUpdate), proxy_(proxy) {}
  // Waits for a quit that an update start has scheduled.
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Start-up hook: stores the shell's run context (which must outlive the
  // run). Safe while other threads call methods.
  void setRunContext(RunContext* ctx) { ctx_.store(ctx, std::memory_order_release); }
  // The stored context, or the background context before the start-up hook.
  RunContext& ctx() const;

  // GetLocalAgentState, SetWorkspace, SetServerBaseURI, GetServerBaseURI,
  // GetClientUpdateInfo, StartClientUpdate. `args` must be a JSON array.
  BridgeResult call(const std::string& method, const nlohmann::json& args) override;

  // After a successful update start the run is ended this long afterwards.
  static constexpr int kQuitDelayMs = 250;

 private:
  BridgeResult startClientUpdate();

  std::atomic<RunContext*> ctx_{nullptr};
  std::mutex quitMu_;
  std::thread quitThread_;  // the one delayed quit after an update start
  localagent::Service& agent_;
  update::ClientUpdateChecker& clientUpdate_;
  DesktopAPIProxy& proxy_;
};

}  // namespace orvane
