#pragma once
// The event-driven /api/ path of the loopback server: one epoll loop per
// thread accepts the page connections, reads each request head from a buffer
// and forwards the requests it can to a plain-HTTP server over kept-alive
// connections of its own, streaming both ways with bounded buffers. Every
// other request (the console's files, the bridge, https servers, proxies,
// chunked page bodies, tickets) goes with its connection to the workers of
// http::Server, which hand the connection back after the answer.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http_shell.h"
#include "orvane/http/server.h"

namespace orvane::httpshell {

// Bytes an exchange holds in either direction before it stops reading the
// side that is ahead.
inline constexpr std::size_t kExchangeBuffer = 128 * 1024;
// Kept-alive connections to one server per loop, and how long one waits.
inline constexpr std::size_t kMaxIdlePerServer = 32;
inline constexpr int kIdleSeconds = 30;
// A request whose head and body fit here may be sent again once, on a fresh
// connection, when a reused one closed before any byte of the answer.
inline constexpr std::size_t kMaxReplayBytes = 64 * 1024;

class ForwardLoops {
 public:
  // `workers` must be listening; its listening socket is taken over here.
  ForwardLoops(Handler& shell, http::Server& workers, std::size_t loops);
  ~ForwardLoops();
  ForwardLoops(const ForwardLoops&) = delete;
  ForwardLoops& operator=(const ForwardLoops&) = delete;
  void start();
  void stop();

  class Loop;

 private:
  int listenFd_ = -1;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::vector<std::thread> threads_;
};

}  // namespace orvane::httpshell
