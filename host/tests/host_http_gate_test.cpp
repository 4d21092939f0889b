// orvane-host-http's request gate: who reaches the bridge, the forwarding and
// the console's files, which answers are sandboxed, and the tickets a server
// document leaves for its own forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "request_gate.h"

namespace orvane::httpshell {
namespace {

using H = std::vector<std::string>;

const std::string kOwn = "http://127.0.0.1:4242";
// Fetch metadata as a browser sends it for a top-level navigation to a document; kFetch below is
// the pair a script's fetch sends.
const H kNavigate = {"Sec-Fetch-Mode: navigate", "Sec-Fetch-Dest: document"};
const H kFetch = {"Sec-Fetch-Mode: cors", "Sec-Fetch-Dest: empty"};
const std::string kForm = "Content-Type: application/x-www-form-urlencoded";

// Appends b to a copy of a, so the shared header lists stay unchanged while cases are built as
// nullPost + kNavigate + H{kForm}.
H operator+(H a, const H& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

http::Request request(const std::string& method, const std::string& target, const H& lines) {
  http::Request r{method, target, {{"Host", "127.0.0.1:4242"}}};
  for (const auto& line : lines) {
    auto colon = line.find(':');
    if (line.substr(0, colon) == "Host") r.headers.clear();
    r.headers.push_back({line.substr(0, colon), line.substr(colon + 2)});
  }
  return r;
}

TEST(HostHttpGate, Decisions) {
  RequestGate gate;
  gate.setAuthorities({"localhost:4242", "127.0.0.1:4242"});
  // What a sandboxed document's form sends (Chromium): no Referer at all.
  const H nullPost = {"Origin: null", "Sec-Fetch-Site: cross-site"};
  // One expectation per case: the route the gate picks, whether the answer is sandboxed, and
  // whether a document ticket is required. needsTicket defaults to false, so only the url-encoded
  // and text form cases set it.
  struct Case {
    const char* what;
    std::string method;
    std::string target;
    H headers;
    Route route;
    bool sandbox;
    bool needsTicket = false;
  } cases[] = {
      // the console page and plain clients
      {"console fetch", "POST", "/api/v1/x", H{"Origin: " + kOwn, "Sec-Fetch-Site: same-origin"} + kFetch,
       Route::Forward, false},
      {"console script or image",
       "GET",
       "/api/v1/x",
       {"Sec-Fetch-Site: same-origin", "Sec-Fetch-Dest: image"},
       Route::Forward,
       false},
      {"console link into /api/", "GET", "/api/v1/sso/start", H{"Sec-Fetch-Site: same-origin"} + kNavigate,
       Route::Forward, true},
      {"typed address", "GET", "/api/v1/x", H{"Sec-Fetch-Site: none"} + kNavigate, Route::Forward, true},
      {"console frame",
       "GET",
       "/api/v1/x",
       {"Sec-Fetch-Site: same-origin", "Sec-Fetch-Mode: navigate", "Sec-Fetch-Dest: iframe"},
       Route::Forward,
       true},
      {"object element",
       "GET",
       "/api/v1/x",
       {"Sec-Fetch-Site: same-origin", "Sec-Fetch-Mode: no-cors", "Sec-Fetch-Dest: object"},
       Route::Forward,
       true},
      {"no Sec-Fetch headers: may be a document", "GET", "/api/v1/x", {}, Route::Forward, true},
      {"own origin by another name", "POST", "/api/v1/x", H{"Origin: http://LOCALHOST:4242"} + kFetch, Route::Forward,
       false},
      // forms of a sandboxed server document (or of another site's sandboxed page: a ticket decides)
      {"url-encoded form", "POST", "/api/v1/sso/authorize", nullPost + kNavigate + H{kForm}, Route::Forward, true,
       true},
      {"text form", "POST", "/api/v1/sso/authorize", nullPost + kNavigate + H{"Content-Type: text/plain;charset=UTF-8"},
       Route::Forward, true, true},
      {"form with files", "POST", "/api/v1/sso/authorize",
       nullPost + kNavigate + H{"Content-Type: multipart/form-data; boundary=x"}, Route::Refused, true},
      {"form without a type", "POST", "/api/v1/sso/authorize", nullPost + kNavigate, Route::Refused, true},
      {"fetch from an opaque origin", "POST", "/api/v1/x", nullPost + kFetch + H{kForm}, Route::Refused, false},
      {"null origin without Sec-Fetch headers", "POST", "/api/v1/x", H{"Origin: null", kForm}, Route::Refused, true},
      {"link from an opaque origin or another site", "GET", "/api/v1/x", H{"Sec-Fetch-Site: cross-site"} + kNavigate,
       Route::Refused, true},
      {"another site's form", "POST", "/api/v1/x",
       H{"Origin: http://evil.example", "Sec-Fetch-Site: cross-site", kForm} + kNavigate, Route::Refused, true},
      {"another port's fetch", "POST", "/api/v1/x",
       H{"Origin: http://127.0.0.1:1", "Sec-Fetch-Site: same-site"} + kFetch, Route::Refused, false},
      // the bridge: the console page only, never an opaque origin
      {"bridge, console", "POST", "/__orvane/bridge", H{"Origin: " + kOwn, "Sec-Fetch-Site: same-origin"} + kFetch,
       Route::Bridge, false},
      {"bridge, opaque origin's fetch", "POST", "/__orvane/bridge", nullPost + kFetch, Route::Refused, false},
      {"bridge, opaque origin's form", "POST", "/__orvane/bridge", nullPost + kNavigate + H{kForm}, Route::Refused,
       false},
      {"bridge, no origin", "POST", "/__orvane/bridge", {}, Route::Refused, false},
      {"bridge, own origin but another site",
       "POST",
       "/__orvane/bridge",
       {"Origin: " + kOwn, "Sec-Fetch-Site: cross-site"},
       Route::Refused,
       false},
      // the console's files
      {"console page from another site's link", "GET", "/", H{"Sec-Fetch-Site: cross-site"} + kNavigate, Route::Console,
       false},
      {"console file, null origin", "POST", "/", H{"Origin: null", kForm} + kNavigate, Route::Refused, false},
      // names
      {"another host name", "GET", "/api/v1/x", {"Host: evil.example:4242"}, Route::Misdirected, false},
      {"no host", "GET", "/", {"Host: "}, Route::Misdirected, false},
  };
  // Each case is decided on its own. Routes are compared as ints so a mismatch prints as numbers,
  // and c.what labels the failure.
  for (const auto& c : cases) {
    GateDecision d = gate.decide(request(c.method, c.target, c.headers));
    EXPECT_EQ(static_cast<int>(d.route), static_cast<int>(c.route)) << c.what;
    EXPECT_EQ(d.sandbox, c.sandbox) << c.what;
    EXPECT_EQ(d.needsTicket, c.needsTicket) << c.what;
  }
}

// A ticket recorded for a document at /api/v1/sso/start lets one POST into that document's folder
// through before kLifetime passes.
TEST(HostHttpGate, DocumentTicketsLetOneFormOfTheDocumentsFolderThrough) {
  using Clock = DocumentTickets::Clock;
  // A default-constructed time point serves as the moment the ticket is made; each case takes at
  // t0 plus its delay.
  const Clock::time_point t0{};
  struct Case {
    const char* what;
    std::string post;
    Clock::duration after;
    bool taken;
  } cases[] = {
      {"relative form address", "/api/v1/sso/authorize", std::chrono::seconds(5), true},
      {"deeper in the folder", "/api/v1/sso/x/y?z=1", std::chrono::seconds(5), true},
      {"another folder", "/api/v1/admin/users", std::chrono::seconds(5), false},
      {"the parent folder", "/api/v1/authorize", std::chrono::seconds(5), false},
      {"a dot segment out of the folder", "/api/v1/sso/../admin", std::chrono::seconds(5), false},
      {"an encoded dot segment", "/api/v1/sso/%2E%2e/admin", std::chrono::seconds(5), false},
      {"expired", "/api/v1/sso/authorize", DocumentTickets::kLifetime, false},
  };
  for (const auto& c : cases) {
    // A fresh set per case, so one case's take cannot use up the next case's ticket.
    DocumentTickets tickets;
    tickets.add("/api/v1/sso/start?redirect=%2Flogin", t0);
    // The document's folder is /api/v1/sso/, so deeper paths pass. Sibling, parent and dot-segment
    // paths, plain or percent-encoded, do not. At exactly kLifetime the ticket has lapsed.
    EXPECT_EQ(tickets.take(c.post, t0 + c.after), c.taken) << c.what;
    // After a successful first take, a second take for a path in the same folder must fail: each
    // ticket is used once.
    EXPECT_FALSE(tickets.take("/api/v1/sso/authorize", t0 + c.after) && c.taken) << c.what << ": used once";
  }
  // The folder ends at the last slash before the query, so the slashes in ?a=/b/c and the fragment
  // do not move it.
  EXPECT_EQ(folderOf("/api/v1/sso/start?a=/b/c#x"), "/api/v1/sso/");

  DocumentTickets many;
  // Five more tickets than the cap, each for its own folder /api/v1/dN/.
  for (std::size_t i = 0; i < DocumentTickets::kMaxTickets + 5; ++i)
    many.add("/api/v1/d" + std::to_string(i) + "/page", t0);
  EXPECT_EQ(many.size(), DocumentTickets::kMaxTickets);
  // The cap drops tickets oldest first: d0 is gone while the last one added, d(kMaxTickets+4), is
  // still there.
  EXPECT_FALSE(many.take("/api/v1/d0/form", t0)) << "the oldest made way";
  EXPECT_TRUE(many.take("/api/v1/d" + std::to_string(DocumentTickets::kMaxTickets + 4) + "/form", t0));
}

}  // namespace
}  // namespace orvane::httpshell
