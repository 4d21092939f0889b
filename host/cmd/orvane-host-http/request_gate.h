#pragma once
// Who may use the console origin over loopback HTTP, without any I/O. Only
// the listen address is served (against DNS rebinding); the bridge endpoint
// and the forwarding are for the console's own page. A document the server
// returns under /api/ to a navigation (a single sign-on page) would share the
// console's origin, storage and bridge, so its answer carries a sandbox policy
// that gives it an opaque origin. The forms such a document posts then arrive
// with `Origin: null`, `Sec-Fetch-Site: cross-site` and no Referer (browsers
// send none from an opaque origin), just like a form of a sandboxed page of
// another site. So each server document the host showed leaves one ticket
// (`DocumentTickets`): one text form navigation into its folder, within a
// bounded time, may follow it.
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/api_proxy.h"
#include "orvane/http/handler.h"

namespace orvane::httpshell {

// The policy on answers that may become documents under /api/.
inline constexpr std::string_view kSandboxPolicy = kServerDocumentSandbox;
inline constexpr std::string_view kBridgePath = "/__orvane/bridge";

enum class Route {
  Misdirected,  // 421: not one of this listener's names
  Refused,      // 403
  Bridge,       // the bridge endpoint, for the console page
  Forward,      // a forwarded target (under /api/)
  Console,      // the console's files and the proxy's own 404
};

struct GateDecision {
  Route route = Route::Refused;
  bool sandbox = false;      // add the sandbox policy to the answer
  bool needsTicket = false;  // Forward only when a DocumentTickets ticket is taken, else Refused
};

class RequestGate {
 public:
  // The names of the listen address as the page's origin writes them
  // ("localhost:8080", "127.0.0.1:8080"); Host and Origin must name one of
  // them, letter case aside.
  void setAuthorities(std::vector<std::string> authorities) { authorities_ = std::move(authorities); }
  bool isOwnAuthority(std::string_view authority) const;
  bool isOwnOrigin(std::string_view origin) const;

  GateDecision decide(const http::Request& request) const;

 private:
  std::vector<std::string> authorities_;
};

// True for a navigation (the browser says so with Sec-Fetch-Mode).
bool isNavigation(const http::Request& request);

// True when the answer to `request` may be shown as a document (or framed):
// a navigation, a document or frame destination, or a request that does not
// say (browsers without Sec-Fetch headers).
bool mayBecomeDocument(const http::Request& request);

// The folder of a request target ("/api/v1/sso/start?x" -> "/api/v1/sso/"):
// where a document's relative form addresses lead.
std::string_view folderOf(std::string_view target);

// The server documents shown lately: each lets one text form navigation into
// its folder through (one use, bounded in number and time). Thread-safe.
class DocumentTickets {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxTickets = 32;
  // Long enough for a person to fill in a sign-in form.
  static constexpr std::chrono::minutes kLifetime{10};

  // A document was shown for `target`.
  void add(std::string_view target, Clock::time_point now = Clock::now());
  // True (and the ticket is used up) when a document's folder holds `target`.
  bool take(std::string_view target, Clock::time_point now = Clock::now());
  std::size_t size() const;

 private:
  struct Ticket {
    std::string folder;
    Clock::time_point expires;
  };
  mutable std::mutex mutex_;
  std::deque<Ticket> tickets_;
};

}  // namespace orvane::httpshell
