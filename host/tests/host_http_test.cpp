// orvane-host-http end to end: a real process on a free loopback port.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "host_process.h"
#include "http_shell.h"
#include "support.h"

namespace orvane {
namespace {

// Forwarding on the workers alone, and with event loops for the /api/ path:
// the page must not be able to tell them apart.
constexpr const char* kForwardings[] = {"0", "2"};

// Any address that is not loopback, and a loopback address without a port, makes the process end
// before printing its listening line. stop then still reads exit status 1, so the process had
// already ended when the kill was sent.
TEST(HostHttp, RefusesNonLoopbackAddresses) {
  for (const char* listen : {"0.0.0.0:0", "192.168.1.2:0", "example.com:0", "[::]:0", "127.0.0.1"}) {
    HostProcess p(listen);
    EXPECT_EQ(p.firstLine, "") << listen;
    EXPECT_EQ(p.stop(SIGKILL), 1) << listen;
  }
}

TEST(HostHttp, ServesIndexWithBridgeTagAndTheScript) {
  HostProcess p("127.0.0.1:0");
  // The announced origin must begin with the loopback address it was given, with the chosen port
  // after it.
  ASSERT_EQ(p.origin.rfind("http://127.0.0.1:", 0), 0u) << p.firstLine;
  for (const char* path : {"/", "/index.html"}) {
    auto index = test::fetch("GET", p.origin + path);
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.header("Content-Type"), "text/html; charset=utf-8");
    auto head = index.body.find("<head");
    ASSERT_NE(head, std::string::npos);
    // The bridge script tag must come right after the > that closes the <head tag, ahead of
    // anything else in the head.
    EXPECT_EQ(index.body.find("<script src=\"/__orvane/bridge.js\"></script>"), index.body.find('>', head) + 1);
  }
  auto script = test::fetch("GET", p.origin + "/__orvane/bridge.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.header("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_NE(script.body.find("/__orvane/bridge"), std::string::npos);
  EXPECT_NE(script.body.find("orvaneHost"), std::string::npos);
  // A path the console does not serve gets 404, not the index.
  EXPECT_EQ(test::fetch("GET", p.origin + "/app/skills").status, 404);
  EXPECT_EQ(p.stop(SIGTERM), 0);
}

// Only an Origin that is exactly the announced origin reaches the bridge. A trailing slash, [::1]
// on the same port, a missing Origin or null all get 403, and a Host that is not the server's name
// gets 421 even with the right Origin.
TEST(HostHttp, BridgeCallsOnlyFromTheOwnOrigin) {
  HostProcess p("localhost:0");
  ASSERT_FALSE(p.origin.empty()) << p.firstLine;
  std::string body = R"({"method":"GetServerBaseURI","args":[]})";
  struct Case {
    std::vector<std::string> headers;
    long status;
  } cases[] = {
      {{"Origin: " + p.origin}, 200},
      {{}, 403},
      {{"Origin: http://evil.example"}, 403},
      {{"Origin: " + p.origin + "/"}, 403},
      {{"Origin: http://[::1]:" + p.origin.substr(p.origin.rfind(':') + 1)}, 403},
      {{"Origin: " + p.origin, "Host: evil.example"}, 421},
      {{"Origin: null"}, 403},
  };
  for (const auto& c : cases) {
    auto r = test::fetch("POST", p.origin + "/__orvane/bridge", c.headers, &body);
    // The first header labels the case; the no-header case has none.
    EXPECT_EQ(r.status, c.status) << (c.headers.empty() ? "" : c.headers[0]);
  }
  // The bridge takes POST only, so a GET from the own origin gets 405.
  EXPECT_EQ(test::fetch("GET", p.origin + "/__orvane/bridge", {"Origin: " + p.origin}).status, 405);

  // Bridge errors come back in the JSON body as {"error":...} rather than as an HTTP status. The
  // base URI starts out empty.
  EXPECT_EQ(p.call("GetServerBaseURI", nlohmann::json::array()).body, R"({"result":""})");
  EXPECT_EQ(p.call("SetServerBaseURI", {"nope"}).body, R"({"error":"server base URI must be an http or https URL"})");
  EXPECT_EQ(p.call("WindowIsFullscreen", nlohmann::json::array()).body, R"({"result":false})");
  EXPECT_EQ(p.call("Nope", nlohmann::json::array()).body, R"({"error":"unknown method \"Nope\""})");
  // Installing an update is the window's job; this process must stay what it is.
  auto start = nlohmann::json::parse(p.call("StartClientUpdate", nlohmann::json::array()).body);
  // The refusal text is compared exactly, so any change to the message breaks this check.
  EXPECT_EQ(start.value("error", ""), "Client 升级只能在桌面客户端窗口中进行");
  EXPECT_EQ(p.stop(), 0) << "the process ran until told to stop";
}

// The name given to --listen is the origin's name; the address it stands for
// is the same server. Any other name is refused.
TEST(HostHttp, ServesTheNameItWasGiven) {
  HostProcess p("localhost:0");
  // With --listen localhost:0 the origin keeps the name localhost rather than the address it
  // resolves to.
  ASSERT_EQ(p.origin.rfind("http://localhost:", 0), 0u) << p.firstLine;
  std::string port = p.origin.substr(p.origin.rfind(':') + 1);
  struct Case {
    std::string host;
    long status;
  } cases[] = {
      {"localhost:" + port, 200},  {"LocalHost:" + port, 200},    {"127.0.0.1:" + port, 200},
      {"localhost:1" + port, 421}, {"evil.example:" + port, 421},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::fetch("GET", p.origin + "/", {"Host: " + c.host}).status, c.status) << c.host;
  }
  std::string body = R"({"method":"GetServerBaseURI","args":[]})";
  // The bridge accepts the origin under the name it was given.
  EXPECT_EQ(test::fetch("POST", p.origin + "/__orvane/bridge", {"Origin: " + p.origin}, &body).status, 200);
}

// Declared ahead so each TEST can run its body once for every entry of kForwardings.
void forwardingOnlyForTheConsole(const char* loops);
void forwardsApiCallsStreamingBothWays(const char* loops);
void brokenServerAnswerIsNotPassedOffAsComplete(const char* loops);

// Forwarding is for the console's own requests: another page's Origin, or a
// request a browser marks as started by another site, is refused.
TEST(HostHttp, ForwardingOnlyForTheConsole) {
  for (const char* loops : kForwardings) {
    // SCOPED_TRACE tags any failure inside with the loop count it ran under.
    SCOPED_TRACE(std::string("forward loops: ") + loops);
    forwardingOnlyForTheConsole(loops);
  }
}

void forwardingOnlyForTheConsole(const char* loops) {
  test::Upstream up;
  HostProcess p("127.0.0.1:0", loops);
  ASSERT_FALSE(p.origin.empty()) << p.firstLine;
  // From here on, /api/ requests are forwarded to the test upstream. SetServerBaseURI answers null
  // on success.
  ASSERT_EQ(p.call("SetServerBaseURI", {up.url()}).body, R"({"result":null})");
  std::string body = "{}";
  struct Case {
    const char* what;
    std::string method;
    std::vector<std::string> headers;
    long status;
  } cases[] = {
      {"own origin", "POST", {"Origin: " + p.origin, "Sec-Fetch-Site: same-origin"}, 200},
      {"no origin (a plain client)", "POST", {}, 200},
      {"typed address", "GET", {"Sec-Fetch-Site: none"}, 200},
      {"foreign origin", "POST", {"Origin: http://evil.example"}, 403},
      {"foreign origin, GET", "GET", {"Origin: http://evil.example"}, 403},
      {"sandboxed frame", "POST", {"Origin: null"}, 403},
      {"another site's link", "GET", {"Sec-Fetch-Site: cross-site"}, 403},
      {"another port's form", "POST", {"Sec-Fetch-Site: same-site"}, 403},
  };
  // Counts the answers that got through, so the check below can show that refused requests never
  // reached the upstream.
  int forwarded = 0;
  for (const auto& c : cases) {
    // Only POSTs carry a body.
    auto r = test::fetch(c.method, p.origin + "/api/v1/echo", c.headers, c.method == "POST" ? &body : nullptr);
    EXPECT_EQ(r.status, c.status) << c.what;
    if (r.status == 200) ++forwarded;
  }
  EXPECT_EQ(up.requests.load(), forwarded);
  // A document opened under /api/ runs sandboxed; the console's fetches are
  // answered as they are.
  auto navigation = test::fetch("GET", p.origin + "/api/v1/echo", {"Sec-Fetch-Mode: navigate", "Sec-Fetch-Site: none"});
  // A navigation to /api/ is answered with a sandbox policy that still allows forms, scripts and
  // popups.
  EXPECT_EQ(navigation.header("Content-Security-Policy"), "sandbox allow-forms allow-scripts allow-popups");
  auto consoleFetch = test::fetch("GET", p.origin + "/api/v1/echo",
                                  {"Sec-Fetch-Mode: cors", "Sec-Fetch-Dest: empty", "Sec-Fetch-Site: same-origin"});
  EXPECT_EQ(consoleFetch.status, 200);
  EXPECT_EQ(consoleFetch.header("Content-Security-Policy"), "<absent>");
  // A page of another site that links to the console's pages gets the usual
  // answers.
  EXPECT_EQ(test::fetch("GET", p.origin + "/", {"Sec-Fetch-Site: same-site"}).status, 200);
  EXPECT_EQ(test::fetch("GET", p.origin + "/login", {"Sec-Fetch-Site: same-site"}).status, 404);
}

TEST(HostHttp, DeeplyNestedBridgeCallIsRefusedAndTheHostRunsOn) {
  HostProcess p("127.0.0.1:0");
  ASSERT_FALSE(p.origin.empty()) << p.firstLine;
  // 200000 nested arrays. The bridge must answer with an error in a 200 reply, and the following
  // call and the clean stop show the process kept running.
  std::string deep = R"({"method":"SetWorkspace","args":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
  auto r = test::fetch("POST", p.origin + "/__orvane/bridge", {"Origin: " + p.origin}, &deep);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"error":"bridge message nests too deeply"})");
  EXPECT_EQ(p.call("GetServerBaseURI", nlohmann::json::array()).body, R"({"result":""})");
  EXPECT_EQ(p.stop(), 0);
}

TEST(HostHttp, ForwardsApiCallsStreamingBothWays) {
  for (const char* loops : kForwardings) {
    SCOPED_TRACE(std::string("forward loops: ") + loops);
    forwardsApiCallsStreamingBothWays(loops);
  }
}

void forwardsApiCallsStreamingBothWays(const char* loops) {
  test::Upstream up;
  HostProcess p("127.0.0.1:0", loops);
  ASSERT_FALSE(p.origin.empty()) << p.firstLine;
  // Before a server base URI is set, /api/ requests are answered with 503.
  EXPECT_EQ(test::fetch("GET", p.origin + "/api/v1/echo").status, 503);
  ASSERT_EQ(p.call("SetServerBaseURI", {up.url() + "/prefix/"}).body, R"({"result":null})");
  // The trailing slash of the stored base URI is dropped.
  EXPECT_EQ(p.call("GetServerBaseURI", nlohmann::json::array()).body, "{\"result\":\"" + up.url() + "/prefix\"}");

  // 3 << 20 is 3145728 bytes of upload; the upstream reports how many bytes it received.
  std::string upload(3 << 20, 'x');
  auto echo = test::fetch("POST", p.origin + "/api/v1/echo?q=1", {"Authorization: Bearer t"}, &upload, true);
  ASSERT_EQ(echo.status, 200) << echo.body;
  auto j = nlohmann::json::parse(echo.body);
  // The base URI's path goes in front of the request's path and query: /prefix followed by
  // /api/v1/echo?q=1.
  EXPECT_EQ(j["target"], "/prefix/api/v1/echo?q=1");
  EXPECT_EQ(j["body_bytes"], 3 << 20);

  auto down = test::fetch("GET", p.origin + "/api/bytes/5000000");
  EXPECT_EQ(down.status, 200);
  EXPECT_FALSE(down.failed);
  // A 5000000-byte download must arrive whole, without a transfer failure, in a reply that uses
  // chunked transfer coding.
  EXPECT_EQ(down.header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(down.body.size(), 5000000u);

  // An upstream error status and its body pass through unchanged.
  auto unauthorized = test::fetch("GET", p.origin + "/api/status/401");
  EXPECT_EQ(unauthorized.status, 401);
  EXPECT_EQ(unauthorized.body, "status 401");
}

TEST(HostHttp, BrokenServerAnswerIsNotPassedOffAsComplete) {
  for (const char* loops : kForwardings) {
    SCOPED_TRACE(std::string("forward loops: ") + loops);
    brokenServerAnswerIsNotPassedOffAsComplete(loops);
  }
}

void brokenServerAnswerIsNotPassedOffAsComplete(const char* loops) {
  // The upstream promises 100 bytes of body but sends only the 7 bytes of "partial".
  test::RawUpstream raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
  HostProcess p("127.0.0.1:0", loops);
  ASSERT_EQ(p.call("SetServerBaseURI", {raw.url()}).body, R"({"result":null})");
  auto r = test::fetch("GET", p.origin + "/api/x");
  EXPECT_EQ(r.status, 200);
  // The head has already gone out as 200, so the broken answer must show up as a failed transfer,
  // not as a complete short body.
  EXPECT_TRUE(r.failed);
}

TEST(HostHttp, ListenAddressParsing) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
  } cases[] = {
      {"127.0.0.1:8080", "127.0.0.1", 8080},
      {"localhost:0", "127.0.0.1", 0},
      {"[::1]:9", "::1", 9},
      {"0.0.0.0:80", nullptr, 0},
      {"127.0.0.1:x", nullptr, 0},
      {"127.0.0.1:70000", nullptr, 0},
      {"127.0.0.2:80", nullptr, 0},
      {":80", nullptr, 0},
  };
  for (const auto& c : cases) {
    std::string host;
    // Starts at -1, so a success that left the port unset fails the check.
    int port = -1;
    std::string err = httpshell::parseListen(c.text, host, port);
    if (c.host) {
      EXPECT_EQ(err, "") << c.text;
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    } else {
      EXPECT_NE(err, "") << c.text;
    }
  }
  // An IPv6 host is bracketed in an authority.
  EXPECT_EQ(httpshell::formatAuthority("::1", 9), "[::1]:9");
}

}  // namespace
}  // namespace orvane
