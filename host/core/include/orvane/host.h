#pragma once
// The long-lived objects of a normal run, created once in this order: the
// local agent service, the client update checker, the API proxy, the App.
// Every shell builds one Host and serves consoleHandler() as its origin.
#include "orvane/api_proxy.h"
#include "orvane/app.h"
#include "orvane/assets.h"
#include "orvane/local_agent.h"
#include "orvane/update/client_update_checker.h"

namespace orvane {

class Host {
 public:
  // The embedded console tree (whichever console library the program links).
  Host() : Host(assets::consoleTree()) {}
  explicit Host(const assets::Tree& console);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The bound object (bridge target); setRunContext is the start-up hook.
  App& app() { return app_; }
  // Asset server over the console tree, with the API proxy as fallback.
  http::Handler& consoleHandler() { return assetHandler_; }
  DesktopAPIProxy& proxy() { return proxy_; }
  const assets::Tree& console() const { return console_; }

 private:
  const assets::Tree& console_;
  localagent::Service agent_;
  update::ClientUpdateChecker clientUpdate_;
  DesktopAPIProxy proxy_;
  App app_;
  assets::AssetHandler assetHandler_;
};

}  // namespace orvane
