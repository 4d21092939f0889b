#include "orvane/api_proxy.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <strings.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "orvane/http/text.h"
#include "orvane/text.h"

namespace orvane {

namespace {

// How far into an exchange the reader is first asked whether it left, and how
// often after that. Asking costs a system call; a quick exchange never asks.
constexpr std::chrono::milliseconds kLeaveCheckInterval{200};

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The parts of an absolute http(s) URL, as written (not re-encoded).
struct URLParts {
  std::string scheme, host, port, path, query;
};

std::string getPart(CURLU* u, CURLUPart part) {
  char* value = nullptr;
  std::string out;
  if (curl_url_get(u, part, &value, 0) == CURLUE_OK && value) out = value;
  curl_free(value);
  return out;
}

bool parseHTTPURL(const std::string& text, URLParts& parts) {
  // "scheme://authority..." with a non-empty authority; the URL parser alone
  // also takes "http:/host" and "http:///host".
  auto sep = text.find("://");
  if (sep == std::string::npos || sep == 0) return false;
  auto authorityEnd = text.find_first_of("/?#", sep + 3);
  if (authorityEnd == sep + 3 || sep + 3 == text.size()) return false;
  CURLU* u = curl_url();
  if (!u) return false;
  // Non-http schemes are parsed too so that they can be refused by name.
  bool ok = curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) == CURLUE_OK;
  if (ok) {
    parts.scheme = getPart(u, CURLUPART_SCHEME);
    parts.host = getPart(u, CURLUPART_HOST);
    parts.port = getPart(u, CURLUPART_PORT);
    parts.path = getPart(u, CURLUPART_PATH);
    parts.query = getPart(u, CURLUPART_QUERY);
    ok = !parts.host.empty() &&
         (http::equalsIgnoreCase(parts.scheme, "http") || http::equalsIgnoreCase(parts.scheme, "https"));
  }
  curl_url_cleanup(u);
  return ok;
}

// Hop-by-hop headers belong to one connection and are never forwarded.
bool isHopByHop(const std::string& name, const std::vector<std::string>& connectionTokens) {
  static constexpr std::array<std::string_view, 5> kFixed{"Keep-Alive", "TE", "Trailer", "Transfer-Encoding",
                                                          "Upgrade"};
  if (http::equalsIgnoreCase(name, "Connection")) return true;
  if (name.size() >= 6 && strncasecmp(name.c_str(), "Proxy-", 6) == 0) return true;
  for (auto h : kFixed) {
    if (http::equalsIgnoreCase(name, h)) return true;
  }
  for (const auto& t : connectionTokens) {
    if (http::equalsIgnoreCase(name, t)) return true;
  }
  return false;
}

// Header names listed in the Connection headers.
std::vector<std::string> connectionTokens(const http::Headers& headers) {
  std::vector<std::string> tokens;
  for (const auto& h : headers) {
    if (!http::equalsIgnoreCase(h.name, "Connection")) continue;
    std::size_t start = 0;
    while (start <= h.value.size()) {
      auto end = h.value.find(',', start);
      if (end == std::string::npos) end = h.value.size();
      std::string_view token = http::trimBlanks(std::string_view(h.value).substr(start, end - start));
      if (!token.empty()) tokens.emplace_back(token);
      start = end + 1;
    }
  }
  return tokens;
}

http::Headers endToEnd(const http::Headers& in) {
  auto tokens = connectionTokens(in);
  http::Headers out;
  for (const auto& h : in) {
    if (!isHopByHop(h.name, tokens)) out.push_back(h);
  }
  return out;
}

// Removes "." and ".." segments (RFC 3986, 5.2.4) so that the /api/ check sees
// the path the server will resolve. "%2e" counts as ".".
std::string removeDotSegments(std::string_view path) {
  std::vector<std::string> segs;
  std::size_t start = 1;
  bool trailingSlash = false;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string seg(path.substr(start, end - start));
    std::string lower = seg;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "." || lower == "%2e") {
      trailingSlash = true;
    } else if (lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e") {
      if (!segs.empty()) segs.pop_back();
      trailingSlash = true;
    } else {
      segs.push_back(std::move(seg));
      trailingSlash = false;
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segs) out += "/" + s;
  if (out.empty() || trailingSlash) out += "/";
  return out;
}

// Proxy settings come from the environment (http_proxy, https_proxy,
// no_proxy) as usual, except that loopback servers are always reached directly.
const std::string& noProxyList() {
  static const std::string list = [] {
    std::string l = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
      if (const char* v = std::getenv(name); v && *v) {
        l += ",";
        l += v;
        break;
      }
    }
    return l;
  }();
  return list;
}

std::string joinPath(const std::string& a, const std::string& b) {
  bool aSlash = !a.empty() && a.back() == '/';
  bool bSlash = !b.empty() && b.front() == '/';
  if (aSlash && bSlash) return a + b.substr(1);
  if (!aSlash && !bSlash) return a + "/" + b;
  return a + b;
}

// One forwarded exchange.
struct Exchange {
  http::BodySource* body = nullptr;
  http::ResponseWriter* out = nullptr;
  bool bodyFailed = false;
  bool started = false;
  bool peerGone = false;
  int status = 0;
  std::chrono::steady_clock::time_point nextLeaveCheck;
  http::Headers headers;

  static size_t onRead(char* buf, size_t size, size_t n, void* self) {
    auto* ex = static_cast<Exchange*>(self);
    long got = ex->body->read(buf, size * n);
    if (got < 0) {
      ex->bodyFailed = true;
      return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(got);
  }

  static size_t onHeader(char* data, size_t size, size_t n, void* self) {
    auto* ex = static_cast<Exchange*>(self);
    std::string_view line(data, size * n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
      // A new status line: an interim (1xx) answer may come before the final one.
      ex->headers.clear();
      auto sp = line.find(' ');
      ex->status = sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
    } else if (line.empty()) {
      // 407 asks for proxy credentials: it is always a proxy's answer, never
      // the server's (the forwarding has none to give), so it counts as a failure.
      if (ex->status >= 200 && ex->status != 407 && !ex->started) {
        ex->started = true;
        ex->out->start(ex->status, endToEnd(ex->headers));
      }
    } else if (line.front() == ' ' || line.front() == '\t') {
      if (!ex->headers.empty()) {  // obsolete folded continuation
        ex->headers.back().value += " " + std::string(http::trimBlanks(line));
      }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      ex->headers.push_back(
          {std::string(line.substr(0, colon)), std::string(http::trimBlanks(line.substr(colon + 1)))});
    }
    return size * n;
  }

  static size_t onWrite(char* data, size_t size, size_t n, void* self) {
    auto* ex = static_cast<Exchange*>(self);
    // A body without an answer that was passed on (a proxy's 407): the
    // exchange failed.
    if (!ex->started) return 0;
    if (!ex->out->write(data, size * n)) {
      ex->peerGone = true;
      return 0;  // aborts the transfer
    }
    return size * n;
  }

  // Called by the transfer library at least once a second, also while the
  // server sends nothing, and many times within each quick exchange. From
  // 200 ms into an exchange, and every 200 ms after, the writer is asked
  // whether its reader left, whether or not data moves: a failing write does
  // not always tell (a reader may drain what it no longer wants), and an
  // aborted slow call, long poll or quiet event stream must not hold its
  // connection and worker until the server's next byte, before the server's
  // answer has begun as well. A quick exchange never asks.
  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* ex = static_cast<Exchange*>(self);
    auto now = std::chrono::steady_clock::now();
    if (ex->nextLeaveCheck == std::chrono::steady_clock::time_point{}) {
      ex->nextLeaveCheck = now + kLeaveCheckInterval;
      return 0;
    }
    if (now < ex->nextLeaveCheck) return 0;
    ex->nextLeaveCheck = now + kLeaveCheckInterval;
    if (!ex->out->peerGone()) return 0;
    ex->peerGone = true;
    return 1;  // aborts the transfer
  }
};

}  // namespace

struct DesktopAPIProxy::Base {
  std::string uri;  // the stored form
  URLParts parts;
  std::string origin;  // scheme://host[:port]
};

// ---------------------------------------------------------------------------
// Transfer handles are reused (the one given back last is taken first), and
// each keeps its own connections open between requests: at most one per
// request running at once, as many as there are handles. Sharing one
// connection cache between the handles instead cost every request several
// turns of a lock all workers contend for (measured: the threads then spent
// more time waking each other than forwarding). TLS sessions are still shared.

struct DesktopAPIProxy::Pool {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex mu;
  std::vector<CURL*> idle;

  Pool() {
    globalInit();
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Pool::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Pool::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~Pool() {
    for (CURL* h : idle) curl_easy_cleanup(h);
    curl_share_cleanup(share);
  }
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Pool*>(self)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Pool*>(self)->locks[data].unlock(); }

  // A handle whose settings that never change are already made; everything
  // set per request is set on every request (no reset, which would also drop
  // the transfer buffers and allocate them again).
  CURL* take() {
    {
      std::lock_guard lock(mu);
      if (!idle.empty()) {
        CURL* h = idle.back();
        idle.pop_back();
        return h;
      }
    }
    CURL* h = curl_easy_init();
    if (!h) return nullptr;
    curl_easy_setopt(h, CURLOPT_SHARE, share);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, noProxyList().c_str());
    // A proxy's answer to CONNECT is not the server's answer.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Exchange::onWrite);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &Exchange::onRead);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Exchange::onProgress);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 128L * 1024L);
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, 128L * 1024L);
    return h;
  }
  void give(CURL* h) {
    std::lock_guard lock(mu);
    idle.push_back(h);
  }

  // One handle taken for one request, given back at the end of the scope.
  struct Lease {
    explicit Lease(Pool& p) : pool(p), handle(p.take()) {}
    ~Lease() {
      if (handle) pool.give(handle);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Pool& pool;
    CURL* handle;
  };
};

DesktopAPIProxy::DesktopAPIProxy() : pool_(std::make_unique<Pool>()) {}
DesktopAPIProxy::~DesktopAPIProxy() = default;

namespace {

std::string originOf(const URLParts& parts) {
  std::string origin = parts.scheme + "://" + parts.host;
  if (!parts.port.empty()) origin += ":" + parts.port;
  return origin;
}

// The stored form of `raw` (see normalizeBaseURI) with its parts; empty when refused.
std::string normalizeBaseURIParts(const std::string& raw, URLParts& parts) {
  std::string s(trimSpace(raw));
  while (!s.empty() && s.back() == '/') s.pop_back();
  globalInit();
  if (s.empty() || !parseHTTPURL(s, parts)) return {};
  return s;
}

}  // namespace

std::string normalizeBaseURI(const std::string& raw) {
  URLParts parts;
  return normalizeBaseURIParts(raw, parts);
}

std::string DesktopAPIProxy::setBaseURI(const std::string& raw) {
  auto base = std::make_shared<Base>();
  base->uri = normalizeBaseURIParts(raw, base->parts);
  if (base->uri.empty()) return kInvalidBaseURI;
  base->origin = originOf(base->parts);
  std::unique_lock lock(mu_);
  base_ = std::move(base);
  return {};
}

std::string DesktopAPIProxy::baseURIValue() const {
  std::shared_lock lock(mu_);
  return base_ ? base_->uri : std::string();
}

void DesktopAPIProxy::plainText(http::ResponseWriter& out, int status, const std::string& text) {
  std::string body = text + "\n";
  out.start(status, {{"Content-Type", "text/plain; charset=utf-8"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Content-Length", std::to_string(body.size())}});
  if (out.write(body.data(), body.size())) out.finish();
}

namespace {

// The path (dot segments resolved) and query of a request target; false when
// the path is not under /api/. A fragment is never part of either.
bool splitForwardTarget(std::string_view target, std::string& path, std::string& query) {
  target = target.substr(0, target.find('#'));
  auto q = target.find('?');
  std::string_view rawPath = target.substr(0, q);
  query = q == std::string_view::npos ? std::string() : std::string(target.substr(q + 1));
  path = rawPath.empty() || rawPath[0] != '/' ? std::string() : removeDotSegments(rawPath);
  return path.rfind("/api/", 0) == 0;
}

// The base's path joined with the target's, and the queries joined with "&".
std::string forwardPathAndQuery(const URLParts& parts, const std::string& path, const std::string& query) {
  std::string joinedQuery = parts.query;
  if (!query.empty()) joinedQuery = joinedQuery.empty() ? query : joinedQuery + "&" + query;
  std::string out = joinPath(parts.path, path);
  if (!joinedQuery.empty()) out += "?" + joinedQuery;
  return out;
}

std::string buildForwardURL(const std::string& origin, const URLParts& parts, const std::string& path,
                            const std::string& query) {
  return origin + forwardPathAndQuery(parts, path, query);
}

// The numeric address of an http base URI's host; false for names.
bool numericAddress(const URLParts& parts, sockaddr_storage& address, socklen_t& length) {
  std::string host = parts.host;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  char* end = nullptr;
  long port = parts.port.empty() ? 80 : std::strtol(parts.port.c_str(), &end, 10);
  if (!parts.port.empty() && (*end != '\0' || port <= 0 || port > 65535)) return false;
  address = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof(sockaddr_in);
    return true;
  }
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

bool isLoopback(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(&address)->sin_addr.s_addr) >> 24) == 127;
  return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr);
}

// A proxy the transfer library would take for plain http from the
// environment (it reads http_proxy only in lower case).
bool httpProxyFromEnvironment() {
  for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) {
    if (const char* v = std::getenv(name); v && *v) return true;
  }
  return false;
}

}  // namespace

http::Headers endToEndHeaders(const http::Headers& headers) { return endToEnd(headers); }

bool DesktopAPIProxy::directRoute(std::string_view target, DirectRoute& route) const {
  std::shared_ptr<const Base> base;
  {
    std::shared_lock lock(mu_);
    base = base_;
  }
  std::string path, query;
  if (!base || !http::equalsIgnoreCase(base->parts.scheme, "http") || !splitForwardTarget(target, path, query))
    return false;
  if (!numericAddress(base->parts, route.address, route.addressLength)) return false;
  if (!isLoopback(route.address) && httpProxyFromEnvironment()) return false;
  route.server = base->parts.host + ":" + (base->parts.port.empty() ? "80" : base->parts.port);
  route.target = forwardPathAndQuery(base->parts, path, query);
  return true;
}

bool isForwardedTarget(std::string_view target) {
  std::string path, query;
  return splitForwardTarget(target, path, query);
}

bool isTextFormType(std::string_view contentType) {
  std::string_view media = http::trimBlanks(contentType.substr(0, contentType.find(';')));
  return http::equalsIgnoreCase(media, "application/x-www-form-urlencoded") ||
         http::equalsIgnoreCase(media, "text/plain");
}

std::string forwardingURL(const std::string& baseURI, std::string_view target) {
  URLParts parts;
  std::string path, query;
  if (normalizeBaseURIParts(baseURI, parts).empty() || !splitForwardTarget(target, path, query)) return {};
  return buildForwardURL(originOf(parts), parts, path, query);
}

void DesktopAPIProxy::serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) {
  std::string path, query;
  if (!splitForwardTarget(request.target, path, query)) {
    plainText(out, 404, "404 page not found");
    return;
  }

  std::shared_ptr<const Base> base;
  {
    std::shared_lock lock(mu_);  // held for the copy only
    base = base_;
  }
  if (!base) {
    plainText(out, 503, "server base URI is not configured");
    return;
  }
  std::string url = buildForwardURL(base->origin, base->parts, path, query);

  // Request body framing: a known length is passed on (also 0), an unknown one
  // goes out chunked; POST, PUT and PATCH without a body say Content-Length: 0.
  long long contentLength = -1;
  bool chunked = false;
  for (const auto& h : request.headers) {
    if (http::equalsIgnoreCase(h.name, "Content-Length")) {
      contentLength = std::strtoll(h.value.c_str(), nullptr, 10);
    } else if (http::equalsIgnoreCase(h.name, "Transfer-Encoding")) {
      chunked = true;
    }
  }
  if (chunked) contentLength = -1;
  if (!chunked && contentLength < 0 &&
      (request.method == "POST" || request.method == "PUT" || request.method == "PATCH")) {
    contentLength = 0;
  }
  bool hasBody = chunked || contentLength > 0;
  bool framed = chunked || contentLength >= 0;

  // The header list lives until the transfer is done.
  struct HeaderList {
    curl_slist* head = nullptr;
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(head); }
    void add(const char* line) {
      if (curl_slist* grown = curl_slist_append(head, line)) head = grown;
    }
  } list;
  bool hasContentType = false;
  for (const auto& h : endToEnd(request.headers)) {
    if (http::equalsIgnoreCase(h.name, "Content-Length")) continue;  // set from the framing below
    if (http::equalsIgnoreCase(h.name, "Content-Type")) hasContentType = true;
    std::string line = h.name + (h.value.empty() ? ";" : ": " + h.value);
    list.add(line.c_str());
  }
  // Headers the transfer library would add on its own are suppressed.
  if (!findHeader(request.headers, "Accept")) list.add("Accept:");
  list.add("Expect:");
  if (hasBody && !hasContentType) list.add("Content-Type:");
  if (chunked) list.add("Transfer-Encoding: chunked");

  Exchange ex;
  ex.body = &body;
  ex.out = &out;

  Pool::Lease lease(*pool_);
  CURL* h = lease.handle;
  if (!h) {
    plainText(out, 502, "server request failed");
    return;
  }
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.head);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(h, CURLOPT_READDATA, &ex);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &ex);
  // The method and body settings of the previous request on this handle are
  // replaced in full.
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
  if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (framed) {
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, static_cast<char*>(nullptr));
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(contentLength));
    if (request.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else {
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    if (request.method != "GET") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  CURLcode rc = curl_easy_perform(h);

  if (!ex.started) {  // no answer from the server: the cause is not shown
    plainText(out, 502, "server request failed");
    return;
  }
  // After the answer has started a failure can only cut it short: return
  // without finish() so the shell ends the response as broken.
  if (rc == CURLE_OK) out.finish();
}

}  // namespace orvane
