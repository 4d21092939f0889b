// Process entry of the desktop client. A command line of exactly
// "--apply-client-update <plan>" is an update-helper run; anything else opens
// the window.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "orvane/host.h"
#include "orvane/product_profile.h"
#include "orvane/shell.h"
#include "orvane/shell/webkitgtk.h"
#include "orvane/update/client_update_checker.h"

int main(int argc, char** argv) {
  bool handled = false;
  std::string error = orvane::update::runHelperEntry(argc, argv, handled);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (handled) return 0;
  // Started while an update of this executable is being applied: wait for the
  // helper, then run what is installed now (normally the new version), so that
  // the old and the new client never open the same storage.
  if (std::string installed; orvane::update::waitForClientUpdateInProgress(std::chrono::minutes(2), installed))
    execv(installed.c_str(), argv);  // on failure this run goes on as it is
  // What a finished update to this executable left in the temporary folder.
  orvane::update::removeFinishedClientUpdates(orvane::profile::clientVersion());

  // Lives until the process ends: worker threads of the window may still use
  // it while the process winds down.
  auto* host = new orvane::Host();

  orvane::shell::ShellConfig config;
  config.window = orvane::shell::consoleWindowOptions();
  config.handler = &host->consoleHandler();
  config.bridge = &host->app();
  config.applicationId = ORVANE_APP_ID;
  config.onStartup = [host](orvane::RunContext& ctx) { host->app().setRunContext(&ctx); };
  config.onShutdown = [] {};

  error = orvane::shell::runWebKitGtk(config);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
