/*
 * Tests DesktopAPIProxy against local test servers: setBaseURI validation, its own plain-text
 * answers, and how targets, headers, methods and bodies are forwarded. It also covers streaming,
 * readers that leave, and concurrency. test::Upstream echoes the request back as JSON or plays
 * fixed routes, while test::RawUpstream replies with fixed bytes. The get, echoed and echoedHeader
 * helpers serve one bodiless request and read that echo.
 */
#include "orvane/api_proxy.h"

#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "support.h"

namespace orvane {
namespace {

using test::CaptureWriter;
using test::StringBody;

// Builds the request from method, target and headers with an empty body, and returns the captured
// status, headers and body by value.
CaptureWriter get(DesktopAPIProxy& proxy, const std::string& target, http::Headers headers = {},
                  const std::string& method = "GET") {
  CaptureWriter out;
  StringBody none;
  proxy.serve(http::Request{method, target, std::move(headers)}, none, out);
  return out;
}

// nlohmann::json::parse throws on text that is not JSON, so a non-echo answer fails the test
// loudly.
nlohmann::json echoed(const CaptureWriter& out) { return nlohmann::json::parse(out.body); }

// Header names in the echo are matched case-insensitively. When a name repeats, the last value
// wins, and "<absent>" marks a header that was never sent.
std::string echoedHeader(const nlohmann::json& echo, const std::string& name) {
  std::string found = "<absent>";
  for (const auto& h : echo["headers"]) {
    if (strcasecmp(h[0].get<std::string>().c_str(), name.c_str()) == 0) found = h[1].get<std::string>();
  }
  return found;
}

TEST(SetBaseURI, StoresTrimmedFormOrRefusesAndKeepsPrevious) {
  struct Case {
    const char* raw;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"  https://api.example.com:8443/base//  ", "https://api.example.com:8443/base"},
      {"HTTPS://Api.Example.com", "HTTPS://Api.Example.com"},
      {"http://127.0.0.1:8080/p?x=1", "http://127.0.0.1:8080/p?x=1"},
      {"\thttp://h/\n", "http://h"},
      // Unicode white space, as a page's trim() removes it (pasted addresses).
      {"\u00a0https://h.example/\u3000", "https://h.example"},
      {"\ufeff\u2003http://h:81/p/\u2028\u00a0", "http://h:81/p"},
      {"\u00a0\u3000", nullptr},
      {"ftp://files.example.com", nullptr},
      {"api.example.com:8080", nullptr},
      {"https://", nullptr},
      {"http:///path", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"//", nullptr},
      {"ws://h", nullptr},
  };
  // A fresh proxy per case keeps one case's stored value out of the next.
  for (const auto& c : cases) {
    DesktopAPIProxy proxy;
    ASSERT_EQ(proxy.setBaseURI("http://previous"), "");
    std::string err = proxy.setBaseURI(c.raw);
    if (c.stored) {
      EXPECT_EQ(err, "") << c.raw;
      EXPECT_EQ(proxy.baseURIValue(), c.stored) << c.raw;
    } else {
      EXPECT_EQ(err, "server base URI must be an http or https URL") << c.raw;
      EXPECT_EQ(proxy.baseURIValue(), "http://previous") << c.raw;
    }
  }
}

// Before a base is set, only targets under "/api/" get 503. "/api" without the slash, "/apix/v1"
// and targets with literal or percent-encoded dot segments get 404, like any non-API path.
TEST(ProxyAnswers, OwnPlainTextAnswers) {
  DesktopAPIProxy proxy;
  struct Case {
    const char* target;
    const char* method;
    int status;
    const char* body;
  } unconfigured[] = {
      {"/api/v1/me", "GET", 503, "server base URI is not configured\n"},
      {"/api/", "POST", 503, "server base URI is not configured\n"},
      {"/login", "GET", 404, "404 page not found\n"},
      {"/assets/missing.js", "GET", 404, "404 page not found\n"},
      {"/api", "GET", 404, "404 page not found\n"},
      {"/apix/v1", "GET", 404, "404 page not found\n"},
      {"/api/../index.html", "GET", 404, "404 page not found\n"},
      {"/api/%2e%2e/secret", "GET", 404, "404 page not found\n"},
  };
  for (const auto& c : unconfigured) {
    auto out = get(proxy, c.target, {}, c.method);
    EXPECT_EQ(out.status, c.status) << c.target;
    EXPECT_EQ(out.body, c.body) << c.target;
    EXPECT_EQ(out.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(out.header("X-Content-Type-Options"), "nosniff");
    EXPECT_TRUE(out.finished);
  }
  // Outside /api/ stays 404 once configured too; a refusing server gives 502.
  ASSERT_EQ(proxy.setBaseURI("http://127.0.0.1:" + std::to_string(test::closedPort())), "");
  EXPECT_EQ(get(proxy, "/login").status, 404);
  auto refused = get(proxy, "/api/v1/me");
  EXPECT_EQ(refused.status, 502);
  EXPECT_EQ(refused.body, "server request failed\n");
  EXPECT_EQ(refused.header("X-Content-Type-Options"), "nosniff");
}

// The base's path is prefixed to the target and the base's query comes first, joined with "&"
// (k=v&y=1). Dot segments in the target are resolved before joining, and percent-escapes pass
// unchanged. The page's Host header reaches the server instead of the base's host.
TEST(ProxyForwarding, JoinsPathAndQueryAndKeepsHostHeader) {
  test::Upstream up;
  struct Case {
    std::string base, target, expected;
  } cases[] = {
      {"  " + up.url() + "/base//  ", "/api/v1/x/echo?y=1", "/base/api/v1/x/echo?y=1"},
      {up.url(), "/api/v1/echo", "/api/v1/echo"},
      {up.url() + "/", "/api/echo?a=b&c", "/api/echo?a=b&c"},
      {up.url() + "/pre?k=v", "/api/echo?y=1", "/pre/api/echo?k=v&y=1"},
      {up.url() + "/pre?k=v", "/api/echo", "/pre/api/echo?k=v"},
      {up.url(), "/api/v1/a/../echo", "/api/v1/echo"},
      {up.url(), "/api/v1/%E4%BD%A0/echo", "/api/v1/%E4%BD%A0/echo"},
  };
  for (const auto& c : cases) {
    DesktopAPIProxy proxy;
    ASSERT_EQ(proxy.setBaseURI(c.base), "");
    auto out = get(proxy, c.target, {{"Host", "127.0.0.1:4321"}});
    ASSERT_EQ(out.status, 200) << c.base << " " << c.target << " " << out.body;
    auto echo = echoed(out);
    EXPECT_EQ(echo["target"], c.expected);
    EXPECT_EQ(echoedHeader(echo, "Host"), "127.0.0.1:4321");
  }
}

// Connection, and every name it lists (here X-Private-Hop), are dropped along with the standard
// hop-by-hop headers. End-to-end headers pass, including both X-Trace lines.
TEST(ProxyForwarding, PassesEndToEndHeadersAndMethodDropsHopByHop) {
  test::Upstream up;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(up.url()), "");
  StringBody body(R"({"name":"x"})");
  CaptureWriter out;
  proxy.serve(http::Request{"DELETE",
                            "/api/v1/items/7/echo",
                            {{"Host", "127.0.0.1:1"},
                             {"Authorization", "Bearer token-1"},
                             {"Content-Type", "application/json"},
                             {"Content-Length", "12"},
                             {"Accept-Encoding", "gzip"},
                             {"X-Trace", "a"},
                             {"X-Trace", "b"},
                             {"Connection", "keep-alive, X-Private-Hop"},
                             {"X-Private-Hop", "1"},
                             {"Keep-Alive", "timeout=5"},
                             {"Proxy-Authorization", "Basic x"},
                             {"TE", "trailers"},
                             {"Upgrade", "websocket"}}},
              body, out);
  ASSERT_EQ(out.status, 200) << out.body;
  auto echo = echoed(out);
  EXPECT_EQ(echo["method"], "DELETE");
  EXPECT_EQ(echo["body_bytes"], 12);
  EXPECT_EQ(echoedHeader(echo, "Authorization"), "Bearer token-1");
  EXPECT_EQ(echoedHeader(echo, "Content-Type"), "application/json");
  EXPECT_EQ(echoedHeader(echo, "Accept-Encoding"), "gzip");
  int traces = 0;
  for (const auto& h : echo["headers"]) traces += h[0] == "X-Trace";
  EXPECT_EQ(traces, 2);
  // Expect and Accept are checked too: the page sent neither, and the forwarded request must not
  // gain them.
  for (const char* dropped :
       {"X-Private-Hop", "Keep-Alive", "Proxy-Authorization", "TE", "Upgrade", "Expect", "Accept"}) {
    EXPECT_EQ(echoedHeader(echo, dropped), "<absent>") << dropped;
  }
}

// Transfer handles are reused between requests: nothing of one request's
// method or body may carry over to the next one on the same handle.
TEST(ProxyForwarding, ReusedHandlesTakeEachRequestsOwnMethodAndBody) {
  // The order alternates body-carrying and bodiless methods with HEAD in between, so a method,
  // body or length left on a reused handle would show up in the next echo.
  test::Upstream up;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(up.url()), "");
  struct Case {
    std::string method;
    std::string body;
    bool chunked;  // no Content-Length: sent with chunked coding
  };
  const Case cases[] = {
      {"POST", "0123456789", false},
      {"GET", "", false},
      {"HEAD", "", false},
      {"GET", "", false},
      {"PUT", "abcdef", true},
      {"DELETE", "", false},
      {"PATCH", "xy", false},
      {"POST", "", true},
      {"HEAD", "", false},
      {"OPTIONS", "", false},
      {"GET", "", false},
      {"POST", "", false},
      {"PUT", "", false},
      {"PATCH", "", false},
      {"GET", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " body=" + c.body + (c.chunked ? " chunked" : ""));
    http::Headers headers{{"Host", "console"}};
    // Chunked cases send Transfer-Encoding and no length, so the body length is unknown to the
    // proxy up front.
    if (c.chunked) {
      headers.push_back({"Transfer-Encoding", "chunked"});
    } else if (!c.body.empty()) {
      headers.push_back({"Content-Length", std::to_string(c.body.size())});
    }
    StringBody body(c.body);
    CaptureWriter out;
    proxy.serve(http::Request{c.method, "/api/v1/echo", headers}, body, out);
    ASSERT_EQ(out.status, 200) << out.body;
    ASSERT_TRUE(out.finished);
    // A HEAD answer has no body to parse as JSON, so only its emptiness is checked.
    if (c.method == "HEAD") {
      EXPECT_EQ(out.body, "");
      continue;
    }
    auto echo = echoed(out);
    EXPECT_EQ(echo["method"], c.method);
    EXPECT_EQ(echo["body_bytes"], c.body.size());
    if (c.body.empty() && !c.chunked) {
      // Methods that carry a body say that it is empty; the others say nothing.
      bool bodyMethod = c.method == "POST" || c.method == "PUT" || c.method == "PATCH";
      EXPECT_EQ(echoedHeader(echo, "Content-Length"), bodyMethod ? "0" : "<absent>");
      EXPECT_EQ(echoedHeader(echo, "Transfer-Encoding"), "<absent>");
    } else if (!c.chunked) {
      EXPECT_EQ(echoedHeader(echo, "Content-Length"), std::to_string(c.body.size()));
      EXPECT_EQ(echoedHeader(echo, "Transfer-Encoding"), "<absent>");
    }
  }
}

// DELETE and OPTIONS send no Content-Length when the page says nothing (previous test). Here the
// page states 0 explicitly, and that stated length must still reach the server.
TEST(ProxyForwarding, AStatedEmptyLengthIsPassedOn) {
  test::Upstream up;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(up.url()), "");
  for (const char* method : {"DELETE", "POST", "OPTIONS"}) {
    StringBody none;
    CaptureWriter out;
    proxy.serve(http::Request{method, "/api/v1/echo", {{"Content-Length", "0"}}}, none, out);
    ASSERT_EQ(out.status, 200) << method << " " << out.body;
    auto echo = echoed(out);
    EXPECT_EQ(echo["method"], method);
    EXPECT_EQ(echoedHeader(echo, "Content-Length"), "0") << method;
  }
}

// Sets an environment variable for the scope of a test.
struct ScopedEnv {
  std::string name;
  explicit ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  // The destructor unsets the variable rather than restoring an earlier value, so a value set
  // before the test is lost afterwards.
  ~ScopedEnv() { ::unsetenv(name.c_str()); }
};

// Through an environment proxy, only the server's own answer reaches the page:
// the proxy's answer to CONNECT, and a proxy's demand for credentials, are
// failures of the exchange.
TEST(ProxyForwarding, EnvironmentProxyAnswersAreNotTheServers) {
  // In each case a RawUpstream plays the environment proxy and answers with a fixed reply. Neither
  // a 407 nor a bare tunnel reply may reach the page as the server's answer, and no proxy header
  // (X-Proxy, Proxy-Authenticate) leaks into the 502.
  struct Case {
    const char* what;
    const char* variable;
    const char* base;
    const char* proxyReply;
  } cases[] = {
      {"tunnel refused with 407", "https_proxy", "https://console.example.invalid",
       "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
       "Content-Length: 4\r\n\r\ndeny"},
      {"tunnel opened, then closed before TLS", "https_proxy", "https://console.example.invalid",
       "HTTP/1.1 200 Connection established\r\nX-Proxy: yes\r\n\r\n"},
      {"plain proxy asking for credentials", "http_proxy", "http://console.example.invalid",
       "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
       "Content-Length: 4\r\n\r\ndeny"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // proxyServer is declared before env, so the variable is unset before the fake proxy goes
    // away.
    test::RawUpstream proxyServer(c.proxyReply);
    ScopedEnv env(c.variable, proxyServer.url());
    DesktopAPIProxy proxy;
    ASSERT_EQ(proxy.setBaseURI(c.base), "");
    auto out = get(proxy, "/api/v1/me");
    EXPECT_EQ(out.status, 502);
    EXPECT_EQ(out.body, "server request failed\n");
    EXPECT_EQ(out.header("X-Proxy"), "<absent>");
    EXPECT_EQ(out.header("Proxy-Authenticate"), "<absent>");
    EXPECT_TRUE(out.finished);
  }
}

// 302 is among the statuses and comes back as 302 with its own body, so redirects are passed on
// rather than followed.
TEST(ProxyForwarding, ServerStatusAndBodyPassThrough) {
  test::Upstream up;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(up.url()), "");
  for (int status : {401, 403, 500, 503, 302}) {
    auto out = get(proxy, "/api/v1/status/" + std::to_string(status));
    EXPECT_EQ(out.status, status);
    EXPECT_EQ(out.body, "status " + std::to_string(status));
    EXPECT_EQ(out.header("Content-Type"), "text/plain");
    EXPECT_TRUE(out.finished);
  }
}

// Connection lists "close, X-Hop", so X-Hop is dropped together with Connection and Keep-Alive.
// The two Set-Cookie lines stay separate headers.
TEST(ProxyForwarding, ResponseHopByHopHeadersAreDropped) {
  test::RawUpstream raw(
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close, X-Hop\r\nX-Hop: 1\r\n"
      "Keep-Alive: timeout=5\r\nX-Kept: yes\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nContent-Length: 2\r\n\r\nok");
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(raw.url()), "");
  auto out = get(proxy, "/api/x");
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.body, "ok");
  EXPECT_EQ(out.header("X-Kept"), "yes");
  EXPECT_EQ(out.header("X-Hop"), "<absent>");
  EXPECT_EQ(out.header("Connection"), "<absent>");
  EXPECT_EQ(out.header("Keep-Alive"), "<absent>");
  int cookies = 0;
  for (const auto& h : out.headers) cookies += h.name == "Set-Cookie";
  EXPECT_EQ(cookies, 2);
}

// The server promises 100 bytes, sends 7 and closes. The head and those 7 bytes already reached
// the page, so starts stays 1 (no second 502 head), and finished stays false to mark the cut.
TEST(ProxyForwarding, ServerBreakingAfterHeadersEndsTheAnswerUnfinished) {
  test::RawUpstream raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(raw.url()), "");
  auto out = get(proxy, "/api/x");
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.starts, 1);
  EXPECT_EQ(out.body, "partial");
  EXPECT_FALSE(out.finished);
}

// With no status line at all, nothing has been started toward the page, so the proxy can still
// send its own 502.
TEST(ProxyForwarding, ServerClosingWithoutAnswerIs502) {
  test::RawUpstream raw("");
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(raw.url()), "");
  auto out = get(proxy, "/api/x");
  EXPECT_EQ(out.status, 502);
  EXPECT_EQ(out.body, "server request failed\n");
}

TEST(ProxyForwarding, LargeBodiesStreamBothWays) {
  test::Upstream up;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(up.url()), "");
  // 256 << 20 is 268,435,456 bytes, large enough that holding a whole body in memory would show.
  constexpr long long kSize = 256LL << 20;

  // Upload without a known length goes out chunked and arrives whole.
  test::GeneratedBody upload(kSize);
  CaptureWriter echo;
  proxy.serve(http::Request{"POST", "/api/upload/echo", {{"Transfer-Encoding", "chunked"}}}, upload, echo);
  ASSERT_EQ(echo.status, 200) << echo.body;
  EXPECT_EQ(echoed(echo)["body_bytes"], kSize);

  // Download: bytes are counted, not kept, and arrive in order.
  CaptureWriter down;
  // The download is only counted, not kept in memory.
  down.keepBody = false;
  long long checked = 0;
  bool inOrder = true;
  // Wraps the capture writer and samples every 4093rd byte of each write, starting at its first,
  // against the byte expected at that absolute offset. pos carries the offset across writes, so a
  // reordered or skipped write breaks the pattern.
  struct Checker final : http::ResponseWriter {
    CaptureWriter& inner;
    long long& pos;
    bool& ok;
    Checker(CaptureWriter& w, long long& p, bool& o) : inner(w), pos(p), ok(o) {}
    void start(int s, const http::Headers& h) override { inner.start(s, h); }
    bool write(const char* d, std::size_t n) override {
      for (std::size_t i = 0; i < n; i += 4093) ok = ok && d[i] == static_cast<char>('a' + (pos + i) % 26);
      pos += static_cast<long long>(n);
      return inner.write(d, n);
    }
    void finish() override { inner.finish(); }
  } checker(down, checked, inOrder);
  StringBody none;
  proxy.serve(http::Request{"GET", "/api/bytes/" + std::to_string(kSize), {}}, none, checker);
  EXPECT_EQ(down.status, 200);
  EXPECT_EQ(down.bytes, kSize);
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(down.finished);
}

// onWrite refuses further writes once 1 MiB has been taken. The server offers 1 << 34 bytes (16
// GiB), so staying under 8 MiB and unfinished shows the transfer stopped soon after the refusal.
TEST(ProxyForwarding, GonePeerStopsTheTransfer) {
  test::Upstream up;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(up.url()), "");
  CaptureWriter out;
  out.keepBody = false;
  out.onWrite = [&] { return out.bytes < (1 << 20); };
  StringBody none;
  proxy.serve(http::Request{"GET", "/api/bytes/" + std::to_string(1LL << 34), {}}, none, out);
  EXPECT_EQ(out.status, 200);
  EXPECT_LT(out.bytes, 8LL << 20);
  EXPECT_FALSE(out.finished);
}

// A reader that leaves while the server is quiet (a long poll, an event
// stream) ends the exchange and its connection without waiting for the
// server's next byte. The upstream only notices the closed connection.
TEST(ProxyForwarding, ReaderLeavingAQuietStreamEndsTheExchange) {
  test::Upstream up;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(up.url()), "");
  CaptureWriter out;
  std::atomic<bool> gone{false};
  // isGone is how the writer reports the reader leaving. It turns true only when the test sets
  // gone.
  out.isGone = [&] { return gone.load(); };
  std::promise<void> firstEvent;
  // 13 bytes is exactly "data: first\n\n", the first event. The promise fires once that event has
  // been passed through.
  out.onWrite = [&] {
    if (out.bytes == 13) firstEvent.set_value();
    return true;
  };
  std::promise<void> served;
  std::thread t([&] {
    StringBody none;
    proxy.serve(http::Request{"GET", "/api/events/quiet", {}}, none, out);
    served.set_value();
  });
  ASSERT_EQ(firstEvent.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  gone = true;
  bool ended = served.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // Polls up to 3000 times 20 ms (60 s) for the upstream to notice its connection closing.
  for (int i = 0; i < 3000 && !up.quietLeft; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  bool upstreamSawIt = up.quietLeft;
  up.release();  // lets the upstream's handler end if the proxy never left
  t.join();
  EXPECT_TRUE(ended) << "the exchange waited for the server after the reader left";
  EXPECT_TRUE(upstreamSawIt) << "the upstream connection stayed open";
  EXPECT_EQ(out.body, "data: first\n\n");
  EXPECT_FALSE(out.finished);
}

// The same before the server has sent anything: a page that aborts while the
// server is still working on its answer (a slow call, a long poll that has not
// started its answer) frees the connection and the worker at once, not when
// the answer's head arrives. Also after a request body has gone out.
TEST(ProxyForwarding, ReaderLeavingBeforeTheAnswerEndsTheExchange) {
  // GET covers leaving before anything was sent back. The 64 KiB POST covers leaving after a
  // request body has already gone out.
  struct Case {
    const char* method;
    std::string body;
  };
  for (const Case& c : {Case{"GET", ""}, Case{"POST", std::string(64 * 1024, 'x')}}) {
    SCOPED_TRACE(c.method);
    test::Upstream up;
    DesktopAPIProxy proxy;
    ASSERT_EQ(proxy.setBaseURI(up.url()), "");
    CaptureWriter out;
    std::atomic<bool> gone{false};
    out.isGone = [&] { return gone.load(); };
    std::promise<void> served;
    std::thread t([&] {
      StringBody body(c.body);
      http::Headers headers;
      if (!c.body.empty()) headers.push_back({"Content-Length", std::to_string(c.body.size())});
      proxy.serve(http::Request{c.method, "/api/v1/silent", headers}, body, out);
      served.set_value();
    });
    // The reader leaves only after the upstream reports holding the request, so the proxy is
    // waiting on the server's answer when gone turns true.
    up.waitHeld();
    gone = true;
    bool ended = served.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    for (int i = 0; i < 3000 && !up.silentLeft; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool upstreamSawIt = up.silentLeft;
    up.release();  // lets the upstream's handler end if the proxy never left
    t.join();
    EXPECT_TRUE(ended) << "the exchange waited for the server's answer after the reader left";
    EXPECT_TRUE(upstreamSawIt) << "the upstream connection stayed open";
    EXPECT_NE(out.status, 200) << "the server's late answer was passed on to a reader that left";
  }
}

// A request held on the first server must finish there even after the base moves to the second.
// Meanwhile, a new request goes only to the second, which counts exactly one request.
TEST(ProxyForwarding, RequestInFlightKeepsItsTargetWhenBaseChanges) {
  test::Upstream first, second;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(first.url()), "");
  CaptureWriter held;
  std::thread t([&] {
    StringBody none;
    proxy.serve(http::Request{"GET", "/api/hold", {}}, none, held);
  });
  first.waitHeld();
  ASSERT_EQ(proxy.setBaseURI(second.url()), "");
  auto next = get(proxy, "/api/v1/echo");
  EXPECT_EQ(next.status, 200);
  EXPECT_EQ(second.requests.load(), 1);
  first.release();
  t.join();
  EXPECT_EQ(held.status, 200);
  EXPECT_EQ(held.body, "held reply");
}

// http_proxy is set to a dead address only around the call, after the base was set. A 200 from the
// loopback upstream shows the environment proxy was not used for it.
TEST(ProxyForwarding, LoopbackServersBypassTheEnvironmentProxy) {
  test::Upstream up;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(up.url()), "");
  std::string dead = "http://127.0.0.2:" + std::to_string(test::closedPort());
  ::setenv("http_proxy", dead.c_str(), 1);
  auto out = get(proxy, "/api/v1/echo");
  ::unsetenv("http_proxy");
  EXPECT_EQ(out.status, 200) << out.body;
}

// 16 threads making 25 requests each gives 400 requests. No more than 16 upstream connections may
// be opened for them.
TEST(ProxyForwarding, ManyThreadsAtOnceReuseConnections) {
  test::Upstream up;
  DesktopAPIProxy proxy;
  ASSERT_EQ(proxy.setBaseURI(up.url()), "");
  constexpr int kThreads = 16, kEach = 25;
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) ok += get(proxy, "/api/v1/echo").status == 200;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), kThreads * kEach);
  // At most one connection per concurrent request, not one per request.
  EXPECT_LE(up.connections(), kThreads);
}

}  // namespace
}  // namespace orvane
