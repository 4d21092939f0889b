// A loopback server standing in for the console server in the forwarding
// benchmark: /api/v1/ping answers a small JSON body, /api/bytes/N streams N
// bytes. Prints {"listening":"http://127.0.0.1:PORT"} and runs until killed.
#include <signal.h>

#include <cstdio>
#include <string>

#include "orvane/http/server.h"

namespace {

class Upstream final : public orvane::http::Handler {
 public:
  // Every request is answered on one of two paths chosen by its target path; the request body is
  // first read and discarded whatever it holds.
  void serve(const orvane::http::Request& req, orvane::http::BodySource& body,
             orvane::http::ResponseWriter& out) override {
    char buf[64 * 1024];
    while (body.read(buf, sizeof buf) > 0) {
    }
    // The query is cut off, so "/api/bytes/10?x=1" is matched as "/api/bytes/10".
    std::string path = req.target.substr(0, req.target.find('?'));
    if (auto p = path.find("/bytes/"); p != std::string::npos) {
      // The count is whatever follows "/bytes/" anywhere in the path; std::stoll throws when that
      // text does not start with a number.
      long long n = std::stoll(path.substr(p + 7));
      for (std::size_t i = 0; i < sizeof buf; ++i) buf[i] = static_cast<char>('a' + i % 26);
      out.start(200, {{"Content-Type", "application/octet-stream"}, {"Content-Length", std::to_string(n)}});
      for (long long sent = 0; sent < n;) {
        // Sent in pieces of at most the buffer size: n = 100000 goes out as 65536 and then 34464
        // bytes.
        std::size_t k = static_cast<std::size_t>(std::min<long long>(sizeof buf, n - sent));
        // A failed write ends the answer without calling finish.
        if (!out.write(buf, k)) return;
        sent += static_cast<long long>(k);
      }
      out.finish();
      return;
    }
    static const std::string kPing =
        R"({"code":1,"message":"ok","success":true,"payload":{"status":"ok","items":[1,2,3]}})";
    out.start(200, {{"Content-Type", "application/json"}, {"Content-Length", std::to_string(kPing.size())}});
    if (out.write(kPing.data(), kPing.size())) out.finish();
  }
};

}  // namespace

int main() {
  ::signal(SIGPIPE, SIG_IGN);
  static Upstream handler;
  static orvane::http::Server server(handler);
  // Port 0 lets the system pick a free port, read back with server.port(); an empty string means
  // success.
  if (auto err = server.listen("127.0.0.1", 0); !err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  server.start();
  std::printf("{\"listening\":\"http://127.0.0.1:%d\"}\n", server.port());
  std::fflush(stdout);
  ::pause();
  return 0;
}
