/*
 * Serves canned HTTP/1.1 responses on a loopback port chosen by the kernel, for the update tests.
 * The constructor starts an accept thread, which starts one worker thread per connection. Each
 * worker reads one request, counts its path and answers from the routes table under mutex_. A
 * response may stall for stallMs, or send generatedSize filler bytes instead of its body. The
 * destructor sets stopping_, shuts down the listening socket so accept4 fails, wakes stalled
 * workers through stopped_, and joins every thread.
 */
#include "test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace orvane::update::testing {
namespace {

bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE, so a
    // client that hangs up early does not end the test process.
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TestHttpServer::TestHttpServer() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  addr.sin_port = 0;
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listenFd_, 64) != 0)
    throw std::runtime_error("test server: cannot listen");
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  stopping_ = true;
  shutdown(listenFd_, SHUT_RDWR);
  {
    std::lock_guard lock(mutex_);
    stopped_.notify_all();
  }
  acceptor_.join();
  // Workers are joined after the acceptor has ended, so workers_ no longer grows while it is
  // walked.
  for (auto& w : workers_) w.join();
  close(listenFd_);
}

void TestHttpServer::set(const std::string& path, Response response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

std::string TestHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int TestHttpServer::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

void TestHttpServer::acceptLoop() {
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] {
      serve(fd);
      close(fd);
    });
  }
}

void TestHttpServer::serve(int fd) {
  std::string request;
  char buf[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    request.append(buf, static_cast<size_t>(n));
  }
  size_t sp1 = request.find(' ');
  size_t sp2 = request.find(' ', sp1 + 1);
  // The path is the text between the first two spaces of the request line. Every request is
  // counted, including one for an unknown path.
  std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);

  Response r;
  bool found = false;
  {
    std::unique_lock lock(mutex_);
    counts_[path]++;
    auto it = routes_.find(path);
    if (it != routes_.end()) {
      r = it->second;
      found = true;
    }
    if (found && r.stallMs > 0) {
      // wait_for releases mutex_ during the stall, so other requests and set() go on. A stop ends
      // the wait, and the worker then sends nothing.
      stopped_.wait_for(lock, std::chrono::milliseconds(r.stallMs), [this] { return stopping_.load(); });
      if (stopping_) return;
    }
  }
  if (!found) r = Response{404, "not found\n"};
  const std::uint64_t size = r.generatedSize ? r.generatedSize : r.body.size();
  std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " + std::to_string(size) +
                     "\r\nConnection: close\r\n\r\n";
  if (!sendAll(fd, head.data(), head.size())) return;
  if (!r.generatedSize) {
    sendAll(fd, r.body.data(), r.body.size());
    return;
  }
  std::string chunk(1 << 20, 'z');
  // Filler goes out 1 MiB at a time and stops when the server stops or the peer goes away.
  for (std::uint64_t left = size; left > 0 && !stopping_;) {
    size_t n = left < chunk.size() ? static_cast<size_t>(left) : chunk.size();
    if (!sendAll(fd, chunk.data(), n)) return;
    left -= n;
  }
}

}  // namespace orvane::update::testing
