/*
 * Pure helpers behind the shell's decisions: console-origin URIs, the token check before a bridge
 * message is parsed, download names and free paths, the dark-scheme and CPU-drawing choices, the
 * environment for WebKit's child processes, and per-run tokens. None keeps state. Environment and
 * file-system lookups come in through the `read` and `exists` callbacks, so every function except
 * randomToken depends only on its arguments.
 */
#include "shell_rules.h"

#include <sys/random.h>

#include <cctype>
#include <stdexcept>
#include <utility>

namespace orvane::shell::rules {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> consoleTarget(std::string_view uri) {
  std::string prefix = std::string(kScheme) + "://" + std::string(kConsoleHost);
  if (!startsWithNoCase(uri, prefix)) return std::nullopt;
  std::string_view rest = uri.substr(prefix.size());
  // Any character after the host other than '/', '?' or '#' means a longer host name, a port or
  // user info, so the URI is not the console origin.
  if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#')
    return std::nullopt;  // "console.other", "console:81", "console@host"
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::string target(rest);
  if (target.empty() || target.front() != '/') target.insert(target.begin(), '/');
  return target;
}

bool isForbiddenNavigation(std::string_view uri) { return startsWithNoCase(uri, "file:"); }

std::string readBridgeMessage(std::string_view text, std::string_view expectedToken, BridgeMessage& out) {
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  const nlohmann::json* token = nullptr;
  if (!message.is_discarded() && message.is_object()) {
    auto it = message.find("token");
    if (it != message.end() && it->is_string()) token = &*it;
  }
  bool tokenOk = token != nullptr && !expectedToken.empty();
  if (tokenOk) {
    const std::string& given = token->get_ref<const std::string&>();
    // A length mismatch alone sets diff; the loop then XORs every byte pair up to the shorter
    // length without stopping at the first difference.
    unsigned diff = given.size() != expectedToken.size();
    for (std::size_t i = 0; i < given.size() && i < expectedToken.size(); ++i)
      diff |= static_cast<unsigned char>(given[i] ^ expectedToken[i]);
    tokenOk = diff == 0;
  }
  if (!tokenOk) return "bridge call refused: the caller is not the console";
  return parseBridgeMessage(text, out);
}

std::string safeDownloadName(std::string_view suggested) {
  // Only the part after the last '/' or '\' is kept: "../x" becomes "x", "a\b.txt" becomes
  // "b.txt".
  if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
    suggested = suggested.substr(slash + 1);
  std::string name;
  for (char c : suggested) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
    name += c;
  }
  while (!name.empty() && (name.front() == ' ' || name.front() == '.')) name.erase(name.begin());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Leading spaces and dots are gone, so ".." and " ." end empty and fall back to "download", and
  // ".hidden" becomes "hidden".
  if (name.empty()) return "download";
  return name;
}

std::string uniqueDownloadPath(const std::string& dir, const std::string& name,
                               const std::function<bool(const std::string&)>& exists) {
  std::string base = dir;
  if (base.empty() || base.back() != '/') base += '/';
  std::string candidate = base + name;
  if (!exists(candidate)) return candidate;
  std::string stem = name, ext;
  // A dot at position 0 is not an extension: ".profile" numbers as ".profile (1)", while
  // "a.tar.gz" numbers as "a.tar (1).gz".
  if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
    stem = name.substr(0, dot);
    ext = name.substr(dot);
  }
  // Tries N = 1, 2, … until `exists` says no: with "report.pdf" and "report (1).pdf" taken, the
  // result is "report (2).pdf".
  for (int n = 1;; ++n) {
    candidate = base + stem + " (" + std::to_string(n) + ")" + ext;
    if (!exists(candidate)) return candidate;
  }
}

bool prefersDarkScheme(bool preferDarkTheme, std::string_view themeName) {
  auto endsWith = [&](std::string_view tail) {
    return themeName.size() >= tail.size() && themeName.substr(themeName.size() - tail.size()) == tail;
  };
  // Either the explicit preference or a theme name ending in "-dark" or ":dark", such as
  // "Adwaita-dark", counts as dark.
  return preferDarkTheme || endsWith("-dark") || endsWith(":dark");
}

bool prefersCpuDrawing(const GraphicsEnvironment& env) {
  auto isTrue = [](std::string_view v) {
    return v == "1" || v == "true" || v == "TRUE" || v == "yes" || v == "YES" || v == "y";
  };
  // Checked in order: a true LIBGL_ALWAYS_SOFTWARE, then a software Gallium driver, then the lack
  // of any render node.
  if (isTrue(env.libglAlwaysSoftware)) return true;
  if (env.galliumDriver == "llvmpipe" || env.galliumDriver == "softpipe" || env.galliumDriver == "swr") return true;
  return !env.hasRenderNode;
}

std::vector<EnvironmentSetting> cpuDrawingEnvironment(
    const std::function<std::optional<std::string_view>(std::string_view)>& read) {
  static constexpr std::pair<std::string_view, std::string_view> kSettings[] = {
      {"GSK_RENDERER", "cairo"},                  // GTK draws the window with cairo
      {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},  // the web process rasterises with Skia on the CPU
  };
  std::vector<EnvironmentSetting> out;
  // A variable that `read` reports as set, even to an empty value, is not overridden.
  for (const auto& [name, value] : kSettings)
    if (!read(name)) out.push_back({std::string(name), std::string(value)});
  return out;
}

std::vector<EnvironmentSetting> childProcessEnvironment(
    const std::function<std::optional<std::string_view>(std::string_view)>& read) {
  static constexpr std::string_view kThresholds[] = {
      "JSC_thresholdForOptimizeAfterWarmUp",      // a function's first optimisation
      "JSC_thresholdForOptimizeAfterLongWarmUp",  // the same after its optimised code was dropped
      "JSC_thresholdForOptimizeSoon",             // the same for code that asks to be optimised early
  };
  // Freed small blocks coalesce at once instead of waiting in per-size lists,
  // one arena serves every thread, and free memory above 128 KiB at the top of
  // the heap goes back to the system.
  static constexpr std::pair<std::string_view, std::string_view> kMallocTunables[] = {
      {"glibc.malloc.arena_max", "1"},
      {"glibc.malloc.mxfast", "0"},
      {"glibc.malloc.trim_threshold", "131072"},
  };
  std::vector<EnvironmentSetting> out;
  for (std::string_view name : kThresholds)
    if (!read(name)) out.push_back({std::string(name), std::string(kOptimizeAfterExecutions)});

  std::string tunables(read("GLIBC_TUNABLES").value_or(""));
  // Splits the user's GLIBC_TUNABLES on ':' and compares the name before '=' in each item, so a
  // tunable the user named keeps its value.
  auto named = [&](std::string_view tunable) {
    std::string_view rest = tunables;
    while (!rest.empty()) {
      std::size_t colon = rest.find(':');
      std::string_view item = rest.substr(0, colon);
      if (item.substr(0, item.find('=')) == tunable) return true;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    return false;
  };
  std::string added = tunables;
  for (const auto& [tunable, value] : kMallocTunables) {
    if (named(tunable)) continue;
    // A ':' goes in only between items. With GLIBC_TUNABLES unset, the result is
    // "glibc.malloc.arena_max=1:glibc.malloc.mxfast=0:glibc.malloc.trim_threshold=131072". With
    // "glibc.malloc.arena_max=4" set, only the other two are appended.
    if (!added.empty() && added.back() != ':') added += ':';
    added += std::string(tunable) + "=" + std::string(value);
  }
  // When the user named all three tunables, GLIBC_TUNABLES is not returned at all.
  if (added != tunables) out.push_back({"GLIBC_TUNABLES", added});
  return out;
}

std::string randomToken() {
  unsigned char bytes[32];
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked, so the loop fills the rest; a failure throws, and
  // runWebKitGtk turns that into an error text.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw std::runtime_error("no random source");
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Each byte gives two characters, high nibble first: 0x3f gives "3f", so 32 bytes give 64.
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace orvane::shell::rules
