// Requests into orvane-host-http's request gate. Input: the method, the
// target, then "Name: value" header lines, one a line. Whatever comes in: a
// request for another name is misdirected; the bridge is reached only with
// this listener's own Origin; nothing with another Origin is forwarded, and
// with `Origin: null` only a text form navigation on a document's ticket; an
// answer that may become a document under /api/ is always sandboxed. Tickets
// never let an address out of the folder of the document that left them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orvane/api_proxy.h"
#include "orvane/http/text.h"
#include "request_gate.h"

namespace {

using namespace orvane;

void check(bool ok) {
  if (!ok) std::abort();
}

std::string_view trimmed(const std::string* value) { return value ? http::trimBlanks(*value) : std::string_view(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  http::Request request;
  std::size_t line = 0;
  for (std::size_t start = 0; start <= input.size(); ++line) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view text = input.substr(start, end - start);
    if (line == 0) {
      request.method = text;
    } else if (line == 1) {
      request.target = text;
    } else if (auto colon = text.find(':'); colon != std::string_view::npos) {
      request.headers.push_back({std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))});
    }
    start = end + 1;
  }

  httpshell::RequestGate gate;
  gate.setAuthorities({"localhost:4242", "127.0.0.1:4242"});
  httpshell::GateDecision d = gate.decide(request);
  using httpshell::Route;

  const std::string* host = http::findHeader(request.headers, "Host");
  if (!host || !gate.isOwnAuthority(trimmed(host))) check(d.route == Route::Misdirected);
  std::string_view origin = trimmed(http::findHeader(request.headers, "Origin"));
  bool hasOrigin = http::findHeader(request.headers, "Origin") != nullptr;
  bool ownOrigin = hasOrigin && gate.isOwnOrigin(origin);
  if (d.route == Route::Bridge) check(ownOrigin && !d.sandbox);
  if (d.route == Route::Forward) {
    check(isForwardedTarget(request.target));
    check(!hasOrigin || ownOrigin || origin == "null");
    if (hasOrigin && !ownOrigin) check(d.needsTicket && httpshell::isNavigation(request));
  }
  if ((d.route == Route::Forward || d.route == Route::Refused) && isForwardedTarget(request.target))
    check(d.sandbox == httpshell::mayBecomeDocument(request));
  if (d.route == Route::Console) check(!isForwardedTarget(request.target) && (!hasOrigin || ownOrigin));

  httpshell::DocumentTickets tickets;
  tickets.add("/api/v1/sso/start");
  if (tickets.take(request.target)) {
    std::string_view path = request.target;
    path = path.substr(0, path.find_first_of("?#"));
    check(path.starts_with("/api/v1/sso/") && path.find("%2e") == std::string_view::npos &&
          path.find("%2E") == std::string_view::npos);
    for (std::size_t start = 0; start <= path.size();) {
      std::size_t end = std::min(path.find('/', start), path.size());
      std::string_view segment = path.substr(start, end - start);
      check(segment != "." && segment != "..");
      start = end + 1;
    }
  }
  return 0;
}
