#include "request_gate.h"

#include "orvane/api_proxy.h"
#include "orvane/http/text.h"

namespace orvane::httpshell {
namespace {

constexpr std::string_view kHttp = "http://";

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find_first_of("?#")); }

std::string_view header(const http::Request& request, const char* name) {
  const std::string* value = http::findHeader(request.headers, name);
  return value ? http::trimBlanks(*value) : std::string_view();
}

bool hasHeader(const http::Request& request, const char* name) {
  return http::findHeader(request.headers, name) != nullptr;
}

// The browser says the request comes from the console's own origin, or from
// no page at all (an address typed in); clients that are not browsers say
// nothing.
bool fromOwnSite(const http::Request& request) {
  if (!hasHeader(request, "Sec-Fetch-Site")) return true;
  std::string_view site = header(request, "Sec-Fetch-Site");
  return http::equalsIgnoreCase(site, "same-origin") || http::equalsIgnoreCase(site, "none");
}

// A body a form sends as one block of text (no files), or none at all.
bool hasTextBodyOrNone(const http::Request& request) {
  if (http::equalsIgnoreCase(request.method, "GET") || http::equalsIgnoreCase(request.method, "HEAD")) return true;
  return isTextFormType(header(request, "Content-Type"));
}

// Any "." or ".." segment, or a percent-encoded dot: the address could lead
// out of the folder it names.
bool mayLeaveFolder(std::string_view path) {
  for (std::size_t i = 0; i + 2 < path.size(); ++i) {
    if (path[i] == '%' && path[i + 1] == '2' && (path[i + 2] == 'e' || path[i + 2] == 'E')) return true;
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool RequestGate::isOwnAuthority(std::string_view authority) const {
  for (const auto& a : authorities_) {
    if (http::equalsIgnoreCase(a, authority)) return true;
  }
  return false;
}

bool RequestGate::isOwnOrigin(std::string_view origin) const {
  return origin.size() > kHttp.size() && http::equalsIgnoreCase(origin.substr(0, kHttp.size()), kHttp) &&
         isOwnAuthority(origin.substr(kHttp.size()));
}

GateDecision RequestGate::decide(const http::Request& request) const {
  const std::string* host = http::findHeader(request.headers, "Host");
  if (!host || !isOwnAuthority(http::trimBlanks(*host))) return {Route::Misdirected, false};
  const std::string* originHeader = http::findHeader(request.headers, "Origin");
  std::string_view origin = originHeader ? http::trimBlanks(*originHeader) : std::string_view();
  bool ownOrigin = originHeader && isOwnOrigin(origin);

  // The bridge answers the console page only: never a page without an
  // origin of its own (`null`), another site or a plain client.
  if (pathOf(request.target) == kBridgePath)
    return {ownOrigin && fromOwnSite(request) ? Route::Bridge : Route::Refused, false};

  if (isForwardedTarget(request.target)) {
    bool sandbox = mayBecomeDocument(request);
    if (fromOwnSite(request) && (!originHeader || ownOrigin)) return {Route::Forward, sandbox};
    // A sandboxed server document's forms post with `Origin: null`; only on a
    // ticket. (Its links and GET forms send no Origin and stay refused with
    // the other sites' links.)
    if (originHeader && origin == "null" && isNavigation(request) && hasTextBodyOrNone(request))
      return {Route::Forward, sandbox, true};
    return {Route::Refused, sandbox};
  }
  // The console's files: anyone may link to them, but requests another page
  // sends (with its Origin) are not the console's.
  if (originHeader && !ownOrigin) return {Route::Refused, false};
  return {Route::Console, false};
}

bool isNavigation(const http::Request& request) {
  return http::equalsIgnoreCase(header(request, "Sec-Fetch-Mode"), "navigate");
}

bool mayBecomeDocument(const http::Request& request) {
  if (isNavigation(request)) return true;
  if (!hasHeader(request, "Sec-Fetch-Dest")) return true;
  std::string_view dest = header(request, "Sec-Fetch-Dest");
  for (std::string_view d : {"document", "iframe", "frame", "object", "embed", "fencedframe"}) {
    if (http::equalsIgnoreCase(dest, d)) return true;
  }
  return false;
}

std::string_view folderOf(std::string_view target) {
  std::string_view path = pathOf(target);
  return path.substr(0, path.rfind('/') + 1);
}

void DocumentTickets::add(std::string_view target, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::erase_if(tickets_, [&](const Ticket& t) { return t.expires <= now; });
  while (tickets_.size() >= kMaxTickets) tickets_.pop_front();
  tickets_.push_back({std::string(folderOf(target)), now + kLifetime});
}

bool DocumentTickets::take(std::string_view target, Clock::time_point now) {
  std::string_view path = pathOf(target);
  if (mayLeaveFolder(path)) return false;
  std::lock_guard lock(mutex_);
  for (auto it = tickets_.begin(); it != tickets_.end(); ++it) {
    if (it->expires > now && !it->folder.empty() && path.starts_with(it->folder)) {
      tickets_.erase(it);
      return true;
    }
  }
  return false;
}

std::size_t DocumentTickets::size() const {
  std::lock_guard lock(mutex_);
  return tickets_.size();
}

}  // namespace orvane::httpshell
