#include "http_shell.h"

#include <strings.h>

#include "orvane/bridge_message.h"
#include "orvane/http/text.h"

namespace orvane::httpshell {

namespace {

constexpr std::size_t kMaxBridgeBody = 1 << 20;
constexpr const char* kBridgeScriptPath = "/__orvane/bridge.js";
constexpr const char* kBridgePath = "/__orvane/bridge";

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

void send(http::ResponseWriter& out, int status, const std::string& type, const std::string& body) {
  out.start(status, {{"Content-Type", type},
                     {"Content-Length", std::to_string(body.size())},
                     {"Cache-Control", "no-store"},
                     {"X-Content-Type-Options", "nosniff"}});
  if (out.write(body.data(), body.size())) out.finish();
}

std::string pathOf(const std::string& target) { return target.substr(0, target.find_first_of("?#")); }

}  // namespace

std::string parseListen(const std::string& text, std::string& host, int& port, std::string* name) {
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
  if (p.empty() || *end != '\0' || n < 0 || n > 65535) return "invalid port " + p;
  port = static_cast<int>(n);
  if (name) *name = h == "[::1]" || h == "::1" ? "::1" : h;
  return {};
}

std::string formatAuthority(const std::string& host, int port) {
  return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string injectBridgeTag(std::string_view html) {
  static constexpr std::string_view kTag = "<script src=\"/__orvane/bridge.js\"></script>";
  for (std::size_t i = 0; i + 5 <= html.size(); ++i) {
    if (strncasecmp(html.data() + i, "<head", 5) == 0 && i + 5 < html.size() &&
        (html[i + 5] == '>' || html[i + 5] == ' ' || html[i + 5] == '\t' || html[i + 5] == '\n' ||
         html[i + 5] == '\r')) {
      auto close = html.find('>', i);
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

void Handler::setAuthorities(std::vector<std::string> authorities) { authorities_ = std::move(authorities); }

bool Handler::isOwnAuthority(std::string_view authority) const {
  for (const auto& a : authorities_) {
    if (http::equalsIgnoreCase(a, authority)) return true;
  }
  return false;
}

bool Handler::isOwnOrigin(std::string_view origin) const {
  static constexpr std::string_view kScheme = "http://";
  return origin.size() > kScheme.size() && http::equalsIgnoreCase(origin.substr(0, kScheme.size()), kScheme) &&
         isOwnAuthority(origin.substr(kScheme.size()));
}

void Handler::serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) {
  // Only the listen address is served: a page reached under another name
  // (DNS rebinding) gets nothing.
  const std::string* hostHeader = http::findHeader(request.headers, "Host");
  if (!hostHeader || !isOwnAuthority(*hostHeader)) {
    send(out, 421, "text/plain; charset=utf-8", "misdirected request\n");
    return;
  }
  // Requests another page sends (with its Origin) are not the console's.
  const std::string* origin = http::findHeader(request.headers, "Origin");
  if (origin && !isOwnOrigin(*origin)) {
    send(out, 403, "text/plain; charset=utf-8", "forbidden\n");
    return;
  }
  std::string path = pathOf(request.target);
  if (path == kBridgePath) {
    serveBridge(request, body, out);
    return;
  }
  if (request.method == "GET") {
    if (path == kBridgeScriptPath) {
      send(out, 200, "text/javascript; charset=utf-8", assets::wrapBridgeScript(kTransport));
      return;
    }
    if (path == "/" || path == "/index.html") {
      if (const assets::File* index = host_.console().find("/index.html")) {
        std::string html = injectBridgeTag(index->data);
        assets::AssetHandler::serveFile(index->path, html, out);
        return;
      }
    }
    std::string file;
    if (assets::targetToPath(request.target, file) && host_.console().find(file)) {
      host_.consoleHandler().serve(request, body, out);
      return;
    }
  }
  if (!isForwardedTarget(request.target)) {
    host_.consoleHandler().serve(request, body, out);  // the proxy's own 404
    return;
  }
  // Server documents opened under /api/ (a single sign-on page) keep the
  // console's origin: they submit forms and run scripts there.
  // The forwarding is only for the console's own requests: a browser marks
  // requests started by other sites (links, forms, frames of another origin)
  // as such.
  const std::string* site = http::findHeader(request.headers, "Sec-Fetch-Site");
  if (site && !http::equalsIgnoreCase(*site, "same-origin") && !http::equalsIgnoreCase(*site, "none")) {
    send(out, 403, "text/plain; charset=utf-8", "forbidden\n");
    return;
  }
  host_.consoleHandler().serve(request, body, out);
}

void Handler::serveBridge(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) {
  if (request.method != "POST") {
    send(out, 405, "text/plain; charset=utf-8", "method not allowed\n");
    return;
  }
  // Only the console page itself may call the host.
  const std::string* origin = http::findHeader(request.headers, "Origin");
  if (!origin || !isOwnOrigin(*origin)) {
    send(out, 403, "text/plain; charset=utf-8", "forbidden\n");
    return;
  }
  std::string text;
  char buf[16 * 1024];
  while (true) {
    long n = body.read(buf, sizeof buf);
    if (n < 0) return;  // the page has gone
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > kMaxBridgeBody) {
      send(out, 413, "text/plain; charset=utf-8", "bridge message too large\n");
      return;
    }
  }
  BridgeMessage msg;
  BridgeResult result;
  if (auto err = parseBridgeMessage(text, msg); !err.empty()) {
    result = BridgeResult{false, nullptr, err};
  } else if (msg.method == kWindowIsFullscreen) {
    result = BridgeResult{true, false, {}};  // no window here
  } else if (msg.method == kStartClientUpdate) {
    result = BridgeResult{false, nullptr, kUpdateNotHere};
  } else {
    result = host_.app().call(msg.method, msg.args);
  }
  send(out, 200, "application/json; charset=utf-8", encodeBridgeReply(result));
}

}  // namespace orvane::httpshell
