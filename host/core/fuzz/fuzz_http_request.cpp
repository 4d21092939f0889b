// Raw bytes from a client into the loopback HTTP server: request lines,
// headers, Content-Length and chunked bodies, pipelining.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "orvane/http/server.h"

namespace {

struct EchoHandler final : orvane::http::Handler {
  void serve(const orvane::http::Request& req, orvane::http::BodySource& body,
             orvane::http::ResponseWriter& out) override {
    char buf[512];
    long total = 0;
    for (long n; (n = body.read(buf, sizeof buf)) > 0;) total += n;
    std::string text = req.method + " " + std::to_string(total);
    // Alternate between a known length and a chunked answer.
    if (total % 2 == 0) {
      out.start(200, {{"Content-Length", std::to_string(text.size())}});
    } else {
      out.start(200, {});
    }
    if (out.write(text.data(), text.size())) out.finish();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static EchoHandler handler;
  static orvane::http::Server server(handler);
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  int big = 1 << 20;
  ::setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  ::setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  ::send(sv[0], data, size, MSG_NOSIGNAL);
  ::shutdown(sv[0], SHUT_WR);
  server.serveSocket(sv[1]);
  ::close(sv[1]);
  ::close(sv[0]);
  return 0;
}
