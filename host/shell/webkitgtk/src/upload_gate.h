#pragma once
// The console's second way to the forwarding, without GTK: a loopback HTTP
// listener for request bodies that WebKit cannot hand to the window (Blob,
// File, FormData, streams). WebKit's network process streams those from where
// they are (a picked file is read from disk as it is sent), so neither the page
// nor the host holds the whole body. The console's page script sends them to
// http://127.0.0.1:<port>/api/... with the per-run request key.
//
// The gate in front of the console handler answers CORS preflights for the
// console origin only, and forwards a request only when it names the
// listener's own address (no DNS rebinding), comes from the console origin,
// carries the key and targets the forwarding.
#include <memory>
#include <string>

#include "orvane/http/handler.h"
#include "orvane/http/server.h"

namespace orvane::shell {

class UploadGate final : public http::Handler {
 public:
  // `host` is the listener's "127.0.0.1:PORT".
  UploadGate(http::Handler& inner, std::string key, std::string host)
      : inner_(inner), key_(std::move(key)), host_(std::move(host)) {}
  // Set once the port is known, before the listener accepts.
  void setHost(std::string host) { host_ = std::move(host); }
  void serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) override;

 private:
  http::Handler& inner_;
  std::string key_;
  std::string host_;
};

// The listener: 127.0.0.1 on a free port, serving an UploadGate.
class UploadListener {
 public:
  UploadListener() = default;
  ~UploadListener();
  UploadListener(const UploadListener&) = delete;
  UploadListener& operator=(const UploadListener&) = delete;

  // Listens and starts accepting. Returns an error text, or empty.
  std::string start(http::Handler& inner, const std::string& key);
  // "http://127.0.0.1:PORT"; empty when not started.
  const std::string& origin() const { return origin_; }
  void stop();

 private:
  std::unique_ptr<UploadGate> gate_;
  std::unique_ptr<http::Server> server_;
  std::string origin_;
};

}  // namespace orvane::shell
