#pragma once
// Decisions of the WebKitGTK shell that need no GTK: which URIs belong to the
// console origin, how a bridge message is read, where a download may land.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/bridge_message.h"

namespace orvane::shell::rules {

inline constexpr std::string_view kScheme = "orvane";
inline constexpr std::string_view kConsoleHost = "console";
inline constexpr std::string_view kConsoleURL = "orvane://console/";

// "orvane://console/a?b#c" -> "/a?b"; "orvane://console" -> "/". Anything that
// is not the console origin (other scheme or host, user info, port) -> nullopt.
std::optional<std::string> consoleTarget(std::string_view uri);

// True when `uri` is a document of the console origin.
inline bool isConsoleURI(std::string_view uri) { return consoleTarget(uri).has_value(); }

// True for URIs the window must never navigate to (local files).
bool isForbiddenNavigation(std::string_view uri);

// Reads a bridge message {"method": "...", "args": [...], "token": "..."}; the
// token must equal `expectedToken` (the secret handed only to console
// documents). Returns an error text, or empty on success.
std::string readBridgeMessage(std::string_view text, std::string_view expectedToken, BridgeMessage& out);

// A file name from a page-suggested download name: no folders, no control
// characters, never "." or ".."; "download" when nothing is left.
std::string safeDownloadName(std::string_view suggested);

// `dir`/`name`, or `dir`/"stem (N).ext" for the first N >= 1 that does not exist.
std::string uniqueDownloadPath(const std::string& dir, const std::string& name,
                               const std::function<bool(const std::string&)>& exists);

// Whether WebKit answers "prefers-color-scheme: dark" for these GTK settings
// (gtk-application-prefer-dark-theme, gtk-theme-name): the window's colour
// before the page paints must agree with the theme the page then applies.
bool prefersDarkScheme(bool preferDarkTheme, std::string_view themeName);

// What the process knows about the GL it would draw with.
struct GraphicsEnvironment {
  bool hasRenderNode = false;            // a DRM render node (/dev/dri/renderD*) exists
  std::string_view libglAlwaysSoftware;  // LIBGL_ALWAYS_SOFTWARE
  std::string_view galliumDriver;        // GALLIUM_DRIVER
};

// Whether the window should draw on the CPU alone: when the only GL at hand is
// a software one, "GPU" drawing runs the same work through an emulated GPU.
// - WebKit's GPU rasterisation set up each new kind of content (the first page,
//   then the login page) for that GPU, about a second each before it reached
//   the screen;
// - GTK's GL renderer kept an emulated GL of its own in the client's process:
//   about 100 MiB, and the window appeared about 0.8 s later.
bool prefersCpuDrawing(const GraphicsEnvironment& env);

// One variable of the environment set before GTK starts.
struct EnvironmentSetting {
  std::string name;
  std::string value;
};

// The variables that make GTK draw the window with cairo and WebKit's web
// process rasterise pages with Skia on the CPU, for a window that draws on the
// CPU alone; a variable the user set is kept as it is. WebKit's accelerated
// compositing stays on: without it the web process held 65 MiB less, but a
// snapshot of a page that does not change (WebDriver's screenshot) never
// finished.
std::vector<EnvironmentSetting> cpuDrawingEnvironment(
    const std::function<std::optional<std::string_view>(std::string_view)>& read);

// JavaScriptCore's optimising tier (DFG) takes a function after this many
// weighted executions of its baseline code (the engine's default is 1,000).
// Starting the console runs a great deal of script a few thousand times, and at
// the default most of it was optimised once and never needed again: about
// 10 MiB of compiled code and data kept by the web process. Code that stays hot
// (rendering a long timeline, sorting a large table) still crosses it early:
// its first run may take a little longer, later runs are as fast as before.
inline constexpr std::string_view kOptimizeAfterExecutions = "10000";

// The variables the client sets for WebKit's web and network processes, which
// read them at their own start: the optimising tier's thresholds and glibc
// malloc tunables that keep freed heap from lingering (the client's own
// allocator is not affected: glibc reads them only when a process starts).
// A variable the user set is kept as it is; for GLIBC_TUNABLES the tunables the
// user named keep their values and only the others are added.
std::vector<EnvironmentSetting> childProcessEnvironment(
    const std::function<std::optional<std::string_view>(std::string_view)>& read);

// 64 hex characters from the system's random source.
std::string randomToken();

}  // namespace orvane::shell::rules
