#pragma once
// Who may use the console origin's forwarding, without GTK. WebKit crashes
// when the window asks for a request body that refers to a Blob or File
// (it resolves such references where no blob registry exists), and it does not
// say which page sent a request. So the window reads a body only when the
// request carries the per-run request key that only the console's own page
// script adds (and that script never sends such bodies through the window),
// or when it is a form navigation whose body is plain text by its type.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "orvane/api_proxy.h"
#include "orvane/http/handler.h"

namespace orvane::shell::rules {

// The header that carries the per-run request key.
inline constexpr std::string_view kRequestKeyHeader = "X-Orvane-Request-Key";
// The window reads request bodies up to this size ahead to learn their
// length. The console's script sends page bytes that may be longer by the
// upload route, where WebKit's network process knows the length; only a longer
// body the page cannot route that way (no listener) goes out chunked.
inline constexpr std::size_t kKnownLengthLimit = 4 * 1024 * 1024;
// The console origin as pages and the Origin header name it.
inline constexpr std::string_view kConsoleOrigin = "orvane://console";
// Answers to requests the console did not make itself (documents opened
// under /api/ by a navigation) run in a sandbox: an opaque origin, so no
// storage, bridge or forwarding of the console.
inline constexpr std::string_view kSandboxPolicy = kServerDocumentSandbox;
inline constexpr std::string_view kRefusedText = "request refused: it was not made by the console";
inline constexpr std::string_view kFormUploadRefusedText =
    "request refused: a form with files cannot be sent to the server from this window";

// True when the core may forward `target` to the console server (a path under
// /api/, or one it could resolve there: any dot segment, plain or encoded,
// counts). Asset paths are false.
bool isForwardedTarget(std::string_view target);

// True when `headers` hold the request key `key` (compared in constant time).
bool hasRequestKey(const http::Headers& headers, std::string_view key);
// Removes every request key header.
void stripRequestKey(http::Headers& headers);

struct GateDecision {
  bool forward = false;   // else answer `status` with `text`
  bool readBody = false;  // the body may be read (it cannot refer to a Blob)
  bool sandbox = false;   // add the sandbox policy to the answer
  int status = 0;
  std::string_view text;
};

// The decision for one request of the console origin. `takeTicket` is asked
// (once, and only for forwarded targets without the key) whether a navigation
// to this address was allowed just before.
GateDecision gateConsoleRequest(const http::Request& request, std::string_view key,
                                const std::function<bool()>& takeTicket);

// Navigations the window allowed to an address under /api/: each ticket lets
// one request of that method and address through without the request key.
// Bounded in number and time.
class NavigationTickets {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxTickets = 32;
  static constexpr std::chrono::seconds kLifetime{60};

  // `method` empty: a form submission, whose method WebKit does not tell for
  // this scheme (GET or POST).
  void add(std::string uri, std::string method, Clock::time_point now = Clock::now());
  // True (and the ticket is used up) when one matches.
  bool take(std::string_view uri, std::string_view method, Clock::time_point now = Clock::now());
  std::size_t size() const { return tickets_.size(); }

 private:
  struct Ticket {
    std::string uri;
    std::string method;
    Clock::time_point expires;
  };
  std::deque<Ticket> tickets_;
};

}  // namespace orvane::shell::rules
