#pragma once
// A small HTTP/1.1 server on loopback sockets that hands every request to one
// Handler: keep-alive, request bodies (Content-Length or chunked) streamed to
// the handler, responses streamed with Content-Length when the handler gives
// one, else chunked. One thread per connection; writes block (back-pressure).
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "orvane/http/handler.h"

namespace orvane::http {

class Server {
 public:
  explicit Server(Handler& handler) : handler_(handler) {}
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens on host ("127.0.0.1", "::1", ...) and port (0 = any free
  // port). Returns an error text, or empty on success.
  std::string listen(const std::string& host, int port);
  int port() const { return port_; }
  // Connections accepted so far.
  long acceptedConnections() const { return accepted_.load(); }

  // Accepts connections on a thread of its own.
  void start();
  // Stops accepting, closes every connection and waits for their threads.
  void stop();

  // Serves one already-connected socket on the calling thread until the peer
  // or a framing error ends it. The caller keeps and closes `fd`.
  void serveSocket(int fd) { serveConnection(fd); }

 private:
  void acceptLoop();
  void serveConnection(int fd);

  Handler& handler_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<long> accepted_{0};
  std::thread acceptThread_;
  std::mutex mu_;
  std::condition_variable idle_;
  std::set<int> connections_;
};

}  // namespace orvane::http
