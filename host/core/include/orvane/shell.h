#pragma once
// What the host hands to a desktop shell (any window toolkit): the window
// options, the one request handler of the console origin, the bound object and
// the start-up / shut-down hooks. No GUI library is named here.
#include <cstdint>
#include <functional>
#include <string>

#include "orvane/bridge_call.h"
#include "orvane/http/handler.h"
#include "orvane/product_profile.h"
#include "orvane/run_context.h"

namespace orvane::shell {

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

struct WindowOptions {
  std::string title;
  int width = 1180;
  int height = 820;
  int minWidth = 760;
  int minHeight = 600;
  // Shown until the page paints: the console's own background in the light
  // and in the dark scheme, opaque so the toolkit's grey never shows through.
  Rgba lightBackground{250, 250, 250, 255};
  Rgba darkBackground{9, 9, 11, 255};
};

// The console window: the product's title with the sizes and colour above.
inline WindowOptions consoleWindowOptions() {
  WindowOptions options;
  options.title = std::string(profile::windowTitle());
  return options;
}

struct ShellConfig {
  WindowOptions window;
  // Serves every request of the console origin (assets, then the API forwarding).
  http::Handler* handler = nullptr;
  // The bound object behind window.orvaneHost.App.
  BridgeTarget* bridge = nullptr;
  // Called on a thread of its own as soon as the window exists. The context
  // stays valid until the process ends.
  std::function<void(RunContext&)> onStartup;
  // Called once when the run ends.
  std::function<void()> onShutdown;
  // Folder name under the user's data and cache folders (local storage etc.).
  std::string dataFolderName = std::string(profile::dataFolderName());
  // Unique application id (reverse DNS). When set, a second start on the same
  // desktop session brings the running window forward and ends; empty keeps
  // every start a window of its own.
  std::string applicationId;
};

}  // namespace orvane::shell
