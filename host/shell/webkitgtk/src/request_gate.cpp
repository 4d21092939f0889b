/*
 * Decides whether a console-scheme request may be forwarded and whether its body may be read, and
 * keeps short-lived tickets for navigations the window allowed. gateConsoleRequest checks the
 * request key first and treats targets that are not forwarded as console files. Only for a
 * forwarded target without the key does it consume a ticket, through the caller's callback. Each
 * ticket admits one request with a matching address and method before its lifetime ends.
 */
#include "request_gate.h"

#include <algorithm>

#include "orvane/http/text.h"

namespace orvane::shell::rules {
namespace {

bool isDotSegment(std::string_view segment) {
  std::string lower;
  // ASCII lowercasing lets encoded dots match in any case, so "%2E%2e" compares as "%2e%2e".
  for (char c : segment) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "." || lower == ".." || lower == "%2e" || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

std::string_view withoutFragment(std::string_view uri) {
  if (auto hash = uri.find('#'); hash != std::string_view::npos) uri = uri.substr(0, hash);
  return uri;
}

}  // namespace

bool isForwardedTarget(std::string_view target) {
  std::string_view path = target.substr(0, target.find_first_of("?#"));
  if (path.rfind("/api/", 0) == 0) return true;
  std::size_t start = 0;
  // The <= bound also checks the piece after the last slash: "/a/.." splits into "", "a" and "..",
  // and the last returns true.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (isDotSegment(path.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

bool hasRequestKey(const http::Headers& headers, std::string_view key) {
  if (key.empty()) return false;
  bool found = false;
  unsigned diff = 0;
  for (const auto& h : headers) {
    if (!http::equalsIgnoreCase(h.name, std::string(kRequestKeyHeader))) continue;
    if (found) return false;  // two keys: refuse rather than pick one
    found = true;
    // A length mismatch sets diff to 1, then every byte up to the shorter length is folded in with
    // no early exit. A wrong key of the right length therefore takes the same steps as the right
    // one.
    diff = h.value.size() != key.size();
    for (std::size_t i = 0; i < h.value.size() && i < key.size(); ++i)
      diff |= static_cast<unsigned char>(h.value[i] ^ key[i]);
  }
  return found && diff == 0;
}

void stripRequestKey(http::Headers& headers) {
  std::erase_if(headers,
                [](const http::Header& h) { return http::equalsIgnoreCase(h.name, std::string(kRequestKeyHeader)); });
}

GateDecision gateConsoleRequest(const http::Request& request, std::string_view key,
                                const std::function<bool()>& takeTicket) {
  const std::string* origin = http::findHeader(request.headers, "Origin");
  if (hasRequestKey(request.headers, key)) {
    // Only an Origin naming another origin refuses a keyed request; a keyed request without Origin
    // is forwarded with its body readable.
    if (origin && *origin != kConsoleOrigin) return {false, false, false, 403, kRefusedText};
    return {true, true, false, 0, {}};
  }
  // Files of the console: anyone may load them; a body is never needed.
  if (!isForwardedTarget(request.target)) return {true, false, false, 0, {}};
  // Tickets are spent only here, so console files and keyed requests never use one up.
  if (!takeTicket || !takeTicket()) return {false, false, false, 403, kRefusedText};
  if (http::equalsIgnoreCase(request.method, "GET") || http::equalsIgnoreCase(request.method, "HEAD"))
    return {true, false, true, 0, {}};
  // A form navigation: its body is one block of text unless it holds files.
  const std::string* type = http::findHeader(request.headers, "Content-Type");
  if (type && isTextFormType(*type)) return {true, true, true, 0, {}};
  return {false, false, false, 403, kFormUploadRefusedText};
}

void NavigationTickets::add(std::string uri, std::string method, Clock::time_point now) {
  // Expired tickets go first so they do not count against the limit; only then are the oldest
  // dropped to make room.
  std::erase_if(tickets_, [&](const Ticket& t) { return t.expires <= now; });
  while (tickets_.size() >= kMaxTickets) tickets_.pop_front();
  tickets_.push_back({std::string(withoutFragment(uri)), std::move(method), now + kLifetime});
}

bool NavigationTickets::take(std::string_view uri, std::string_view method, Clock::time_point now) {
  uri = withoutFragment(uri);
  for (auto it = tickets_.begin(); it != tickets_.end(); ++it) {
    // An empty stored method, a form submission, matches GET or POST in any case.
    bool methodOk = it->method.empty() ? http::equalsIgnoreCase(method, "GET") || http::equalsIgnoreCase(method, "POST")
                                       : http::equalsIgnoreCase(it->method, method);
    if (it->expires > now && it->uri == uri && methodOk) {
      tickets_.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace orvane::shell::rules
