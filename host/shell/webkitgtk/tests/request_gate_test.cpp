/*
 * Tests how console page requests are gated. gateConsoleRequest decides whether to forward a
 * request, whether to read its body, which status a refusal gets, and whether the answer is
 * sandboxed, using the request key and a callback that reports whether a navigation ticket exists.
 * NavigationTickets keeps one-use tickets per URI and method, with a lifetime and a size cap.
 * UploadGate checks Host, Origin and key before it calls an inner handler, strips the key and
 * rewrites Host on the way in, and replaces CORS headers on the way out. Recorder, NoBody and
 * Answer below capture what the inner handler saw and what the gate wrote.
 */
#include "request_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "upload_gate.h"

namespace rules = orvane::shell::rules;
namespace http = orvane::http;

namespace {

// 64 characters, used as the expected request key.
const std::string kKey(64, 'k');

// Builds a Request as an aggregate in method, target, headers order.
http::Request request(std::string method, std::string target, http::Headers headers = {}) {
  return {std::move(method), std::move(target), std::move(headers)};
}

}  // namespace

// Dot segments, including percent-encoded dots in any letter case, are resolved before the "/api/"
// prefix is checked, so "/x/../api/v1" counts as forwarded. A target that keeps any dot segment,
// like "/a/./b", is also classed as forwarded, which puts it under the key check below. "..b" is
// an ordinary name, and "/api" without its slash and "/apix" are not forwarded.
TEST(RequestGate, ForwardedTargets) {
  struct Case {
    const char* target;
    bool forwarded;
  } cases[] = {
      {"/api/v1/x", true},        {"/api/", true},
      {"/api/v1/x?y=/z", true},   {"/", false},
      {"/index.html", false},     {"/assets/app.js?v=1", false},
      {"/apix/v1", false},        {"/api", false},
      {"/app/skills", false},     {"/x/../api/v1", true},
      {"/x/%2e%2E/api/v1", true}, {"/%2e/api/v1", true},
      {"/a/./b", true},           {"/a/.%2e/b", true},
      {"/a/..b/c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rules::isForwardedTarget(c.target), c.forwarded) << c.target;
}

// A forwarded target is forwarded with its body when one key header (name in any case) matches,
// and either Origin is absent or is the console origin. A foreign or "null" origin, or a wrong,
// empty, doubled or missing key gives 403. Without a key, only targets that are not forwarded
// pass, and their body is never read, even for POST.
TEST(RequestGate, TheKeyOpensTheForwardingOnlyFromTheConsoleOrigin) {
  struct Case {
    const char* name;
    http::Request req;
    bool forward, readBody;
    int status;
  } cases[] = {
      {"key", request("POST", "/api/v1/x", {{"X-Orvane-Request-Key", kKey}}), true, true, 0},
      {"key, header name in any case", request("PUT", "/api/v1/x", {{"x-orvane-request-key", kKey}}), true, true, 0},
      {"key from the console origin",
       request("POST", "/api/v1/x", {{"Origin", "orvane://console"}, {"X-Orvane-Request-Key", kKey}}), true, true, 0},
      {"key from another origin",
       request("POST", "/api/v1/x", {{"Origin", "http://evil.test"}, {"X-Orvane-Request-Key", kKey}}), false, false,
       403},
      {"key from an opaque origin", request("POST", "/api/v1/x", {{"Origin", "null"}, {"X-Orvane-Request-Key", kKey}}),
       false, false, 403},
      {"wrong key", request("POST", "/api/v1/x", {{"X-Orvane-Request-Key", kKey + "x"}}), false, false, 403},
      {"empty key", request("POST", "/api/v1/x", {{"X-Orvane-Request-Key", ""}}), false, false, 403},
      {"two keys", request("POST", "/api/v1/x", {{"X-Orvane-Request-Key", kKey}, {"X-Orvane-Request-Key", kKey}}),
       false, false, 403},
      {"no key, GET", request("GET", "/api/v1/x"), false, false, 403},
      {"no key, POST (a Blob body would end the process)", request("POST", "/api/v1/x"), false, false, 403},
      {"no key, dot segments", request("GET", "/a/%2e%2e/api/v1/x"), false, false, 403},
      {"no key, a console file", request("GET", "/assets/app.js"), true, false, 0},
      {"no key, POST to a file path: answered without the body", request("POST", "/index.html"), true, false, 0},
  };
  for (const auto& c : cases) {
    bool asked = false;
    // The callback reports no ticket, so none of these requests is treated as a ticketed
    // navigation. The asked flag is recorded but never checked.
    auto got = rules::gateConsoleRequest(c.req, kKey, [&] {
      asked = true;
      return false;
    });
    EXPECT_EQ(got.forward, c.forward) << c.name;
    EXPECT_EQ(got.readBody, c.readBody) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    // Only ticketed navigations are sandboxed, so no case here sets it.
    EXPECT_FALSE(got.sandbox) << c.name;
  }
  // A window without a key (never the case in a run) lets nothing through.
  auto none = rules::gateConsoleRequest(request("POST", "/api/v1/x", {{"X-Orvane-Request-Key", ""}}), "", nullptr);
  EXPECT_FALSE(none.forward);
}

// With a ticket and no key, GET and HEAD are forwarded without reading a body. POST is forwarded
// with its body only for urlencoded or text/plain types, matched ignoring letter case and
// parameters. Multipart or a missing type gives 403, and every forwarded navigation is sandboxed.
TEST(RequestGate, NavigationsWithATicketAreSandboxedAndReadOnlyTextBodies) {
  struct Case {
    const char* name;
    http::Request req;
    bool forward, readBody;
    int status;
  } cases[] = {
      {"GET", request("GET", "/api/v1/sso/start"), true, false, 0},
      {"HEAD", request("HEAD", "/api/v1/sso/start"), true, false, 0},
      {"urlencoded form",
       request("POST", "/api/v1/sso/authorize", {{"Content-Type", "Application/X-WWW-Form-Urlencoded; charset=UTF-8"}}),
       true, true, 0},
      {"text form", request("POST", "/api/v1/sso/authorize", {{"Content-Type", "text/plain"}}), true, true, 0},
      {"multipart form (may hold files)",
       request("POST", "/api/v1/sso/authorize", {{"Content-Type", "multipart/form-data; boundary=x"}}), false, false,
       403},
      {"POST without a type", request("POST", "/api/v1/sso/authorize"), false, false, 403},
  };
  for (const auto& c : cases) {
    auto got = rules::gateConsoleRequest(c.req, kKey, [] { return true; });
    EXPECT_EQ(got.forward, c.forward) << c.name;
    EXPECT_EQ(got.readBody, c.readBody) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    if (got.forward) {
      EXPECT_TRUE(got.sandbox) << c.name;
    }
  }
}

// Every header named like the key is removed, whatever its letter case, and the remaining headers
// keep their order.
TEST(RequestGate, KeyHeadersAreStripped) {
  http::Headers headers{{"A", "1"}, {"X-Orvane-Request-Key", kKey}, {"x-orvane-request-key", "other"}, {"B", "2"}};
  rules::stripRequestKey(headers);
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0].name, "A");
  EXPECT_EQ(headers[1].name, "B");
}

// A ticket matches the URI with its fragment dropped and the method in any letter case. A failed
// take, with the wrong method or path, leaves the ticket in place, while a successful take uses it
// up.
TEST(NavigationTickets, OneRequestPerTicketWithinItsLifetime) {
  rules::NavigationTickets tickets;
  auto t0 = rules::NavigationTickets::Clock::now();
  tickets.add("orvane://console/api/v1/a#frag", "GET", t0);
  EXPECT_FALSE(tickets.take("orvane://console/api/v1/a", "POST", t0));
  EXPECT_FALSE(tickets.take("orvane://console/api/v1/b", "GET", t0));
  EXPECT_TRUE(tickets.take("orvane://console/api/v1/a", "get", t0));
  EXPECT_FALSE(tickets.take("orvane://console/api/v1/a", "GET", t0));  // used up

  // An empty method accepts GET or POST but not PUT.
  tickets.add("orvane://console/api/v1/form", "", t0);  // a form: GET or POST
  EXPECT_FALSE(tickets.take("orvane://console/api/v1/form", "PUT", t0));
  EXPECT_TRUE(tickets.take("orvane://console/api/v1/form", "POST", t0));

  tickets.add("orvane://console/api/v1/late", "GET", t0);
  // At exactly t0 + kLifetime the ticket has already expired, so the lifetime is an exclusive
  // bound.
  EXPECT_FALSE(tickets.take("orvane://console/api/v1/late", "GET", t0 + rules::NavigationTickets::kLifetime));

  // Adding kMaxTickets + 5 tickets leaves kMaxTickets of them, dropping the oldest first, so "0"
  // is gone while a later one remains.
  for (std::size_t i = 0; i < rules::NavigationTickets::kMaxTickets + 5; ++i)
    tickets.add("orvane://console/api/v1/" + std::to_string(i), "GET", t0);
  EXPECT_EQ(tickets.size(), rules::NavigationTickets::kMaxTickets);
  EXPECT_FALSE(tickets.take("orvane://console/api/v1/0", "GET", t0));  // the oldest went first
  EXPECT_TRUE(tickets.take("orvane://console/api/v1/36", "GET", t0));
}

namespace {

// Records what reached the console handler.
class Recorder final : public http::Handler {
 public:
  // Drains the body to its end, then answers 201 with its own Access-Control-Allow-Origin, so a
  // test can see whether the gate replaces it.
  void serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) override {
    seen.push_back(request);
    char buf[64];
    while (body.read(buf, sizeof buf) > 0) {
    }
    out.start(201, {{"X-Upstream", "yes"}, {"Access-Control-Allow-Origin", "https://server.test"}});
    out.finish();
  }
  std::vector<http::Request> seen;
};

class NoBody final : public http::BodySource {
 public:
  // Reports the end of the body on every call.
  long read(char*, std::size_t) override { return 0; }
};

// Keeps the status, headers, body text and whether finish was called. header looks a name up
// through findHeader.
struct Answer final : public http::ResponseWriter {
  void start(int s, const http::Headers& h) override {
    status = s;
    headers = h;
  }
  bool write(const char* data, std::size_t size) override {
    body.append(data, size);
    return true;
  }
  void finish() override { finished = true; }
  const std::string* header(const std::string& name) const { return http::findHeader(headers, name); }
  int status = 0;
  http::Headers headers;
  std::string body;
  bool finished = false;
};

}  // namespace

// A Host other than the configured one, or no Host at all, gives 421. A foreign or missing Origin,
// or a missing or wrong key, gives 403, so unlike gateConsoleRequest a missing Origin is refused
// here. A target outside the forwarding gives 404, and only 201 means the inner handler ran.
TEST(UploadGate, OnlyTheConsoleWithTheKeyReachesTheForwarding) {
  const std::string host = "127.0.0.1:4711";
  const http::Header origin{"Origin", "orvane://console"};
  const http::Header key{"X-Orvane-Request-Key", kKey};
  struct Case {
    const char* name;
    http::Request req;
    int status;  // 201: forwarded
  } cases[] = {
      {"console with key", request("POST", "/api/v1/upload", {{"Host", host}, origin, key}), 201},
      {"another Host (rebinding)", request("POST", "/api/v1/upload", {{"Host", "evil.test:4711"}, origin, key}), 421},
      {"no Host", request("POST", "/api/v1/upload", {origin, key}), 421},
      {"foreign origin", request("POST", "/api/v1/upload", {{"Host", host}, {"Origin", "http://evil.test"}, key}), 403},
      {"no origin", request("POST", "/api/v1/upload", {{"Host", host}, key}), 403},
      {"no key", request("POST", "/api/v1/upload", {{"Host", host}, origin}), 403},
      {"wrong key", request("POST", "/api/v1/upload", {{"Host", host}, origin, {"X-Orvane-Request-Key", "x"}}), 403},
      {"not the forwarding", request("POST", "/index.html", {{"Host", host}, origin, key}), 404},
  };
  for (const auto& c : cases) {
    Recorder inner;
    orvane::shell::UploadGate gate(inner, kKey, host);
    NoBody body;
    Answer out;
    gate.serve(c.req, body, out);
    EXPECT_EQ(out.status, c.status) << c.name;
    // Every outcome, refusals included, finishes the response.
    EXPECT_TRUE(out.finished) << c.name;
    EXPECT_EQ(inner.seen.size(), c.status == 201 ? 1u : 0u) << c.name;
    if (c.status == 201) {
      const http::Request& sent = inner.seen[0];
      // The forwarded request no longer carries the key, and its Host is rewritten to "console".
      EXPECT_EQ(http::findHeader(sent.headers, "X-Orvane-Request-Key"), nullptr) << "the key left the window";
      EXPECT_EQ(*http::findHeader(sent.headers, "Host"), "console");
      // The page reads the answer; the server's own CORS answer is replaced.
      ASSERT_NE(out.header("Access-Control-Allow-Origin"), nullptr);
      EXPECT_EQ(*out.header("Access-Control-Allow-Origin"), "orvane://console");
      EXPECT_EQ(*out.header("X-Upstream"), "yes");
      // Exactly one allow-origin header must remain, so the inner handler's value was removed, not
      // just shadowed.
      int allowOrigins = 0;
      for (const auto& h : out.headers) allowOrigins += h.name == "Access-Control-Allow-Origin";
      EXPECT_EQ(allowOrigins, 1);
    }
  }
}

// An OPTIONS request from the console origin is answered 204 by the gate itself, echoing the
// requested method and headers. A foreign origin gets 403 with no CORS header, and the inner
// handler sees neither request.
TEST(UploadGate, PreflightsAreAnsweredForTheConsoleOriginOnly) {
  const std::string host = "127.0.0.1:4711";
  Recorder inner;
  orvane::shell::UploadGate gate(inner, kKey, host);
  NoBody body;
  Answer ok;
  gate.serve(request("OPTIONS", "/api/v1/upload",
                     {{"Host", host},
                      {"Origin", "orvane://console"},
                      {"Access-Control-Request-Method", "PUT"},
                      {"Access-Control-Request-Headers", "x-orvane-request-key,content-type"}}),
             body, ok);
  EXPECT_EQ(ok.status, 204);
  EXPECT_EQ(*ok.header("Access-Control-Allow-Origin"), "orvane://console");
  EXPECT_EQ(*ok.header("Access-Control-Allow-Methods"), "PUT");
  EXPECT_EQ(*ok.header("Access-Control-Allow-Headers"), "x-orvane-request-key,content-type");
  Answer foreign;
  gate.serve(request("OPTIONS", "/api/v1/upload",
                     {{"Host", host}, {"Origin", "http://evil.test"}, {"Access-Control-Request-Method", "PUT"}}),
             body, foreign);
  EXPECT_EQ(foreign.status, 403);
  EXPECT_EQ(foreign.header("Access-Control-Allow-Origin"), nullptr);
  EXPECT_TRUE(inner.seen.empty());
}
