/*
 * Each request on the loopback listener passes UploadGate::serve, which checks the Host, the
 * Origin, a CORS preflight, the request key and the target, in that order. Only then does it hand
 * the inner handler a copy with the key removed and Host set to "console", through CorsWriter so
 * the console page can read the answer. UploadListener owns both the gate and the server, and
 * origin() stays empty until start succeeds.
 */
#include "upload_gate.h"

#include "orvane/http/text.h"
#include "request_gate.h"

namespace orvane::shell {
namespace {

const std::string kAllowOrigin = "Access-Control-Allow-Origin";

// Every refusal is a short text body with a trailing newline and an exact Content-Length; finish
// is skipped when the write fails.
void answer(http::ResponseWriter& out, int status, std::string_view text, http::Headers headers = {}) {
  std::string body = std::string(text) + "\n";
  headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
  headers.push_back({"Content-Length", std::to_string(body.size())});
  out.start(status, headers);
  if (out.write(body.data(), body.size())) out.finish();
}

// Lets the console page read the answer (status, headers and body).
class CorsWriter final : public http::ResponseWriter {
 public:
  explicit CorsWriter(http::ResponseWriter& out) : out_(out) {}
  void start(int status, const http::Headers& headers) override {
    http::Headers all;
    for (const auto& h : headers) {
      if (http::equalsIgnoreCase(h.name, kAllowOrigin) ||
          http::equalsIgnoreCase(h.name, "Access-Control-Expose-Headers"))
        continue;  // the server's own CORS answer is for its origin, not this one
      all.push_back(h);
    }
    // Whatever the inner handler sent, the answer names the console origin and exposes every
    // header.
    all.push_back({kAllowOrigin, std::string(rules::kConsoleOrigin)});
    all.push_back({"Access-Control-Expose-Headers", "*"});
    all.push_back({"Vary", "Origin"});
    out_.start(status, all);
  }
  bool write(const char* data, std::size_t size) override { return out_.write(data, size); }
  void finish() override { out_.finish(); }
  bool peerGone() override { return out_.peerGone(); }

 private:
  http::ResponseWriter& out_;
};

}  // namespace

void UploadGate::serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) {
  const std::string* host = http::findHeader(request.headers, "Host");
  if (!host || *host != host_) return answer(out, 421, "misdirected request");
  const std::string* origin = http::findHeader(request.headers, "Origin");
  if (!origin || *origin != rules::kConsoleOrigin) return answer(out, 403, rules::kRefusedText);
  http::Headers cors{{kAllowOrigin, std::string(rules::kConsoleOrigin)}, {"Vary", "Origin"}};
  // A preflight carries no request key, so it is answered before the key check: it echoes the
  // asked method and headers and may be cached for 600 seconds.
  if (http::equalsIgnoreCase(request.method, "OPTIONS") &&
      http::findHeader(request.headers, "Access-Control-Request-Method")) {
    http::Headers preflight = cors;
    preflight.push_back(
        {"Access-Control-Allow-Methods", *http::findHeader(request.headers, "Access-Control-Request-Method")});
    if (const std::string* asked = http::findHeader(request.headers, "Access-Control-Request-Headers"))
      preflight.push_back({"Access-Control-Allow-Headers", *asked});
    preflight.push_back({"Access-Control-Max-Age", "600"});
    preflight.push_back({"Content-Length", "0"});
    out.start(204, preflight);
    out.finish();
    return;
  }
  // From here on, every refusal carries the CORS headers so that the console page can read its
  // status.
  if (!rules::hasRequestKey(request.headers, key_)) return answer(out, 403, rules::kRefusedText, cors);
  if (!rules::isForwardedTarget(request.target)) return answer(out, 404, "404 page not found", cors);
  http::Request forwarded = request;
  // The key is removed before forwarding, so the inner handler never receives it.
  rules::stripRequestKey(forwarded.headers);
  // The same request as through the window's own origin.
  for (auto& h : forwarded.headers)
    if (http::equalsIgnoreCase(h.name, "Host")) h.value = "console";
  CorsWriter writer(out);
  inner_.serve(forwarded, body, writer);
}

UploadListener::~UploadListener() { stop(); }

std::string UploadListener::start(http::Handler& inner, const std::string& key) {
  // The server keeps a reference to its handler, so the gate comes first and
  // learns the port after listening.
  gate_ = std::make_unique<UploadGate>(inner, key, std::string());
  server_ = std::make_unique<http::Server>(*gate_);
  // Port 0 lets the system choose a free port; on failure both objects are dropped, leaving the
  // listener as if it had never started.
  std::string error = server_->listen("127.0.0.1", 0);
  if (!error.empty()) {
    server_.reset();
    gate_.reset();
    return error;
  }
  std::string host = "127.0.0.1:" + std::to_string(server_->port());
  // The host is set before start, so no accepted request meets the empty host given at
  // construction.
  gate_->setHost(host);
  origin_ = "http://" + host;
  server_->start();
  return {};
}

void UploadListener::stop() {
  // The server stops before the gate it refers to is destroyed.
  if (server_) server_->stop();
  server_.reset();
  gate_.reset();
  origin_.clear();
}

}  // namespace orvane::shell
