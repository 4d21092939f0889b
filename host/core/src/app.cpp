/*
 * Dispatches bridge calls from the page by method name to the local agent, the proxy and the
 * client updater, and wraps each answer or error text in a BridgeResult. call looks the name up in
 * a fixed table, checks that the arguments are a list of exactly the expected number of strings,
 * then runs the matching branch. ctx() falls back to the shared background context while no run
 * context is stored. StartClientUpdate replies first and asks for the quit later from a single
 * thread, which the destructor joins.
 */
#include "orvane/app.h"

#include <chrono>
#include <thread>

namespace orvane {

namespace {

BridgeResult fail(std::string text) { return BridgeResult{false, nullptr, std::move(text)}; }
BridgeResult ok(nlohmann::json value = nullptr) { return BridgeResult{true, std::move(value), {}}; }

// Checks the argument list: one entry per expected type ("string" only here).
std::string checkArgs(const std::string& method, const nlohmann::json& args, std::size_t stringArgs) {
  if (!args.is_array()) return method + ": arguments must be a list";
  if (args.size() != stringArgs) {
    return method + " expects " + std::to_string(stringArgs) + (stringArgs == 1 ? " argument" : " arguments") +
           ", got " + std::to_string(args.size());
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!args[i].is_string()) return method + ": argument " + std::to_string(i + 1) + " must be a string";
  }
  return {};
}

}  // namespace

RunContext& App::ctx() const {
  RunContext* c = ctx_.load(std::memory_order_acquire);
  // A null pointer selects the background context, so callers always get a usable reference.
  return c ? *c : BackgroundContext::instance();
}

BridgeResult App::call(const std::string& method, const nlohmann::json& args) {
  struct Entry {
    const char* name;
    std::size_t stringArgs;
  };
  static constexpr Entry kMethods[] = {{"GetLocalAgentState", 0}, {"SetWorkspace", 1},        {"SetServerBaseURI", 1},
                                       {"GetServerBaseURI", 0},   {"GetClientUpdateInfo", 0}, {"StartClientUpdate", 0}};
  const Entry* entry = nullptr;
  for (const auto& e : kMethods) {
    // The loop does not stop at a match, but the table names are distinct, so at most one entry
    // matches.
    if (method == e.name) entry = &e;
  }
  if (entry == nullptr) return fail("unknown method \"" + method + "\"");
  // The arguments are checked before any branch runs, so the branches below can index args[0] and
  // call get<std::string>() without checking again.
  if (auto err = checkArgs(method, args, entry->stringArgs); !err.empty()) return fail(err);

  if (method == "GetLocalAgentState") return ok(localagent::toJSON(agent_.state()));
  if (method == "SetWorkspace") {
    agent_.setWorkspace(args[0].get<std::string>());
    return ok(localagent::toJSON(agent_.state()));
  }
  if (method == "SetServerBaseURI") {
    auto err = proxy_.setBaseURI(args[0].get<std::string>());
    return err.empty() ? ok() : fail(err);
  }
  if (method == "GetServerBaseURI") return ok(proxy_.baseURIValue());
  if (method == "GetClientUpdateInfo") {
    update::ClientUpdateInfo info;
    auto err = clientUpdate_.check(ctx(), info);
    if (!err.empty()) return fail(err);
    return ok({{"current_version", info.current_version},
               {"latest_version", info.latest_version},
               {"update_available", info.update_available}});
  }
  // Every other table name is handled above, so only StartClientUpdate reaches this line.
  return startClientUpdate();
}

BridgeResult App::startClientUpdate() {
  auto err = clientUpdate_.start(ctx());
  if (!err.empty()) return fail(err);
  // The update helper waits for this process to end; give the page the
  // answer first, then end the run through the context stored at that time.
  std::lock_guard lock(quitMu_);
  // Only the first successful start creates the quit thread; a later call still starts the update
  // but does not schedule a second quit.
  if (!quitThread_.joinable()) {
    quitThread_ = std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(kQuitDelayMs));
      // The delay lets the reply reach the page before the quit is requested; ctx() is read after
      // the wait.
      ctx().requestQuit();
    });
  }
  return ok();
}

App::~App() {
  std::lock_guard lock(quitMu_);
  // Joining waits out the rest of the quit delay if a quit thread was started, so that thread
  // never runs on a destroyed App.
  if (quitThread_.joinable()) quitThread_.join();
}

}  // namespace orvane
