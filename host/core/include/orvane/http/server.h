#pragma once
// A small HTTP/1.1 server on loopback sockets that hands every request to one
// Handler: keep-alive, request bodies (Content-Length or chunked) streamed to
// the handler, responses streamed with Content-Length when the handler gives
// one, else chunked. Writes block (back-pressure).
//
// Threads: one thread accepts connections and watches the idle ones; requests
// are served by a bounded pool of workers. A connection holds a worker while a
// request on it is served, and keeps it while it waits for its next request
// only as long as no other connection is waiting for a worker; otherwise it
// goes back to the watcher (without its read buffer) until it has data again.
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "orvane/http/handler.h"
#include "orvane/worker_pool.h"

namespace orvane::http {

// The reason phrase this server writes for a status ("Status" when unknown).
const char* reasonPhrase(int status);

class Server {
 public:
  static constexpr std::size_t kDefaultWorkers = 64;

  explicit Server(Handler& handler, std::size_t workers = kDefaultWorkers);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens on host ("127.0.0.1", "::1", ...) and port (0 = any free
  // port). Returns an error text, or empty on success.
  std::string listen(const std::string& host, int port);
  int port() const { return port_; }
  // Connections accepted so far.
  long acceptedConnections() const { return accepted_.load(); }
  // Worker threads started so far (at most the limit given to the constructor).
  std::size_t workerThreads() const { return pool_.threads(); }

  // Hands the listening socket to the caller (who then accepts connections
  // itself and hands some over with adopt()); -1 when not listening. Call
  // before start(), which then accepts none.
  int takeListener();

  // Where an adopted connection goes after each answer that left it open:
  // its descriptor (blocking no more) and the bytes already read beyond it.
  using HandBack = std::function<void(int fd, std::string buffered)>;
  // Serves the connected socket `fd`, whose first bytes `buffered` were
  // already read, on the workers; takes ownership of `fd`. After each answer
  // that keeps the connection open it goes to `handBack` instead of waiting
  // here for its next request.
  void adopt(int fd, std::string buffered, HandBack handBack);

  // Accepts connections on a thread of its own.
  void start();
  // Stops accepting, closes every connection and waits (a few seconds at
  // most) for the requests being served.
  void stop();

  // Serves one already-connected socket on the calling thread until the peer
  // or a framing error ends it. The caller keeps and closes `fd`.
  void serveSocket(int fd);

  struct Connection;

 private:
  void watchLoop();
  void accepted(int fd);
  void enqueue(std::unique_ptr<Connection> owned);
  void serve(Connection* c);
  void park(Connection* c);
  void drop(Connection* c);
  bool serveRequest(Connection& c);
  bool waitForNext(Connection& c);

  Handler& handler_;
  WorkerPool pool_;
  int listenFd_ = -1;
  int pollFd_ = -1;
  int wakeFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<long> accepted_{0};
  std::thread watchThread_;
  std::mutex mu_;
  std::map<int, std::unique_ptr<Connection>> connections_;
  // connections_.size(), readable without the lock (asked after every request).
  std::atomic<std::size_t> connectionCount_{0};
};

}  // namespace orvane::http
