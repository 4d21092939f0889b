/*
 * Serves the console origin over loopback HTTP. Handler::serve asks the RequestGate for a route
 * and turns a forward that needs a ticket into a refusal when no ticket can be taken. It then
 * wraps the writer so sandboxed answers carry the policy, and either answers 421 or 403 itself,
 * runs a bridge call, passes forwards and console files to the host's console handler, or serves
 * the bridge script and index.html with the script tag injected. A navigation forward whose answer
 * is HTML leaves a document ticket, which a later `Origin: null` form post has to take.
 * parseListen and formatAuthority produce the names the gate compares Host and Origin against.
 */
#include "http_shell.h"

#include <strings.h>

#include <functional>

#include "orvane/bridge_message.h"
#include "orvane/http/text.h"

namespace orvane::httpshell {

namespace {

// Bridge bodies over 1 << 20 bytes (1 MiB) are refused with 413.
constexpr std::size_t kMaxBridgeBody = 1 << 20;
constexpr const char* kBridgeScriptPath = "/__orvane/bridge.js";

// This program is not the installed client: an update helper started from it
// would put the released window executable in its place. The check still runs
// (the page shows what is offered); installing is left to the window.
constexpr const char* kStartClientUpdate = "StartClientUpdate";
constexpr const char* kUpdateNotHere = "Client 升级只能在桌面客户端窗口中进行";

// The page's transport: one POST per call; a refused call becomes an error reply.
constexpr const char* kTransport = R"JS((method, args) =>
  fetch("/__orvane/bridge", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ method, args }),
    cache: "no-store",
  }).then(async (response) => {
    const text = await response.text();
    return response.ok ? text : { error: text.trim() || "host call failed (" + response.status + ")" };
  }))JS";

// Adds the sandbox policy to an answer that may become a server document,
// and tells when a document (HTML) is shown that way.
class SandboxingWriter final : public http::ResponseWriter {
 public:
  // onDocument may be empty, and then no ticket is left.
  SandboxingWriter(http::ResponseWriter& out, std::function<void()> onDocument)
      : out_(out), onDocument_(std::move(onDocument)) {}
  void start(int status, const http::Headers& headers) override {
    // The headers are copied so the caller's list stays untouched. The policy is appended even
    // when the server already sent a policy of its own.
    http::Headers all = headers;
    all.push_back({"Content-Security-Policy", std::string(kSandboxPolicy)});
    const std::string* type = http::findHeader(headers, "Content-Type");
    // The ticket is added at start(), before any body byte reaches the page, so it exists before
    // the document can post its form.
    if (onDocument_ && type && isHtml(*type)) onDocument_();
    out_.start(status, all);
  }
  bool write(const char* data, std::size_t size) override { return out_.write(data, size); }
  void finish() override { out_.finish(); }
  bool peerGone() override { return out_.peerGone(); }

 private:
  static bool isHtml(std::string_view type) {
    // Parameters after ';' and surrounding blanks are ignored, so "Text/HTML; charset=utf-8"
    // counts as HTML.
    type = http::trimBlanks(type.substr(0, type.find(';')));
    return http::equalsIgnoreCase(type, "text/html") || http::equalsIgnoreCase(type, "application/xhtml+xml");
  }
  http::ResponseWriter& out_;
  std::function<void()> onDocument_;
};

void send(http::ResponseWriter& out, int status, const std::string& type, const std::string& body) {
  out.start(status, {{"Content-Type", type},
                     {"Content-Length", std::to_string(body.size())},
                     {"Cache-Control", "no-store"},
                     {"X-Content-Type-Options", "nosniff"}});
  // finish() runs only when the write succeeded, so a connection the peer has dropped is never
  // finished.
  if (out.write(body.data(), body.size())) out.finish();
}

// Cuts off the query and fragment: "/index.html?v=2" becomes "/index.html".
std::string pathOf(const std::string& target) { return target.substr(0, target.find_first_of("?#")); }

}  // namespace

std::string parseListen(const std::string& text, std::string& host, int& port, std::string* name) {
  // The split is at the last colon, so "[::1]:8080" yields host text "[::1]" and port "8080".
  auto colon = text.rfind(':');
  if (colon == std::string::npos) return "--listen needs host:port";
  std::string h = text.substr(0, colon);
  std::string p = text.substr(colon + 1);
  if (h == "[::1]" || h == "::1") {
    host = "::1";
  } else if (h == "127.0.0.1" || http::equalsIgnoreCase(h, "localhost")) {
    host = "127.0.0.1";
  } else {
    return "refusing to listen on " + h + ": only 127.0.0.1, [::1] and localhost are allowed";
  }
  char* end = nullptr;
  long n = std::strtol(p.c_str(), &end, 10);
  // An empty port, trailing characters ("80x") or a value outside 0..65535 is rejected. Port 0 is
  // accepted.
  if (p.empty() || *end != '\0' || n < 0 || n > 65535) return "invalid port " + p;
  port = static_cast<int>(n);
  // `name` keeps the name as written ("localhost" stays "localhost"), while `host` is the address
  // that gets bound.
  if (name) *name = h == "[::1]" || h == "::1" ? "::1" : h;
  return {};
}

std::string formatAuthority(const std::string& host, int port) {
  // An IPv6 host is bracketed: ("::1", 8080) gives "[::1]:8080".
  return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string injectBridgeTag(std::string_view html) {
  static constexpr std::string_view kTag = "<script src=\"/__orvane/bridge.js\"></script>";
  for (std::size_t i = 0; i + 5 <= html.size(); ++i) {
    // "<head" matches in any letter case, but only when followed by '>' or a blank, so "<header"
    // is skipped.
    if (strncasecmp(html.data() + i, "<head", 5) == 0 && i + 5 < html.size() &&
        (html[i + 5] == '>' || html[i + 5] == ' ' || html[i + 5] == '\t' || html[i + 5] == '\n' ||
         html[i + 5] == '\r')) {
      auto close = html.find('>', i);
      // An unclosed head tag stops the scan, and the tag is then put at the very start.
      if (close == std::string_view::npos) break;
      std::string out(html.substr(0, close + 1));
      out.append(kTag);
      out.append(html.substr(close + 1));
      return out;
    }
  }
  std::string out(kTag);
  out.append(html);
  return out;
}

void Handler::setAuthorities(std::vector<std::string> authorities) { gate_.setAuthorities(std::move(authorities)); }

void Handler::serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) {
  GateDecision decision = gate_.decide(request);
  // A failed take becomes a 403 that keeps decision.sandbox, so the refusal still carries the
  // policy.
  if (decision.route == Route::Forward && decision.needsTicket && !documents_.take(request.target))
    decision.route = Route::Refused;
  // A server document shown to a navigation may post one form of its own.
  std::function<void()> onDocument;
  if (decision.route == Route::Forward && isNavigation(request))
    onDocument = [this, &request] { documents_.add(request.target); };
  SandboxingWriter sandboxed(out, std::move(onDocument));
  // The gate gives Bridge, Console and Misdirected sandbox = false, so only forwards and refusals
  // can go through the wrapper.
  http::ResponseWriter& answer = decision.sandbox ? static_cast<http::ResponseWriter&>(sandboxed) : out;
  switch (decision.route) {
    case Route::Misdirected: send(answer, 421, "text/plain; charset=utf-8", "misdirected request\n"); return;
    case Route::Refused: send(answer, 403, "text/plain; charset=utf-8", "forbidden\n"); return;
    case Route::Bridge: serveBridge(request, body, answer); return;
    case Route::Forward: host_.consoleHandler().serve(request, body, answer); return;
    case Route::Console: break;
  }
  if (request.method == "GET") {
    std::string path = pathOf(request.target);
    if (path == kBridgeScriptPath) {
      send(out, 200, "text/javascript; charset=utf-8", assets::wrapBridgeScript(kTransport));
      return;
    }
    if (path == "/" || path == "/index.html") {
      // When the console has no index.html, the request falls through to the console handler
      // below.
      if (const assets::File* index = host_.console().find("/index.html")) {
        std::string html = injectBridgeTag(index->data);
        assets::AssetHandler::serveFile(index->path, html, out);
        return;
      }
    }
  }
  host_.consoleHandler().serve(request, body, out);  // the console's files, else the proxy's own 404
}

void Handler::serveBridge(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) {
  if (request.method != "POST") {
    send(out, 405, "text/plain; charset=utf-8", "method not allowed\n");
    return;
  }
  std::string text;
  char buf[16 * 1024];
  while (true) {
    long n = body.read(buf, sizeof buf);
    // No answer is written when the body read fails.
    if (n < 0) return;  // the page has gone
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // The limit is checked after each append, so up to 1 MiB plus one 16 KiB read is held before
    // the 413.
    if (text.size() > kMaxBridgeBody) {
      send(out, 413, "text/plain; charset=utf-8", "bridge message too large\n");
      return;
    }
  }
  BridgeMessage msg;
  BridgeResult result;
  // Parse errors and refused calls are answered with status 200 and carried in the JSON reply.
  // Only 405, 413 and 403 reach the transport as non-ok statuses.
  if (auto err = parseBridgeMessage(text, msg); !err.empty()) {
    result = BridgeResult{false, nullptr, err};
  } else if (msg.method == kWindowIsFullscreen) {
    // The reply value is false: this program has no window that could be fullscreen.
    result = BridgeResult{true, false, {}};  // no window here
  } else if (msg.method == kStartClientUpdate) {
    result = BridgeResult{false, nullptr, kUpdateNotHere};
  } else {
    result = host_.app().call(msg.method, msg.args);
  }
  send(out, 200, "application/json; charset=utf-8", encodeBridgeReply(result));
}

}  // namespace orvane::httpshell
