#include "orvane/http/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane/fd_write.h"
#include "orvane/http/request_head.h"
#include "orvane/http/text.h"

namespace orvane::http {

namespace {

// Unread request body left after the answer is skipped up to this many bytes
// to keep the connection; beyond that the connection is closed.
constexpr long long kMaxDrain = 1 << 20;
// Read buffer of a connection; dropped while the connection waits idle.
constexpr std::size_t kReadBuffer = 64 * 1024;
// How often a worker that keeps an idle connection checks whether it is
// needed elsewhere.
constexpr int kIdleCheckMs = 200;

}  // namespace

const char* reasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 421: return "Misdirected Request";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
  }
}

namespace {

const char* reason(int status) { return reasonPhrase(status); }

// Buffered reading from the connection.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {}

  // One line without its CR LF; false at end of stream or when too long.
  bool line(std::string& out, std::size_t max) {
    out.clear();
    while (true) {
      for (std::size_t i = pos_; i < end_; ++i) {
        if (buf_[i] == '\n') {
          out.append(&buf_[pos_], i - pos_);
          pos_ = i + 1;
          if (!out.empty() && out.back() == '\r') out.pop_back();
          return true;
        }
      }
      out.append(&buf_[pos_], end_ - pos_);
      pos_ = end_;
      if (out.size() > max || !fill()) return false;
    }
  }

  // Up to size bytes; 0 at end of stream, -1 on error.
  long read(char* dst, std::size_t size) {
    if (pos_ == end_) {
      // Large reads go straight to the caller's buffer.
      if (size >= kReadBuffer && !ended_) {
        while (true) {
          ssize_t n = ::recv(fd_, dst, size, 0);
          if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
          return n < 0 ? -1 : static_cast<long>(n);
        }
      }
      if (!fill()) return failed_ ? -1 : 0;
    }
    std::size_t n = std::min(size, end_ - pos_);
    std::memcpy(dst, &buf_[pos_], n);
    pos_ += n;
    return static_cast<long>(n);
  }

  bool buffered() const { return pos_ < end_; }

  // Bytes read before this reader took the connection over come first.
  void prefill(std::string bytes) {
    if (bytes.empty()) return;
    buf_.assign(bytes.begin(), bytes.end());
    if (buf_.size() < kReadBuffer) buf_.resize(kReadBuffer);
    pos_ = 0;
    end_ = bytes.size();
  }
  // The bytes read but not taken yet; the reader keeps none.
  std::string takeBuffered() {
    std::string rest(buf_.data() + pos_, end_ - pos_);
    pos_ = end_ = 0;
    return rest;
  }

  // Waits for the next bytes as long as the socket's receive timeout allows:
  // true when data, the end of the stream or an error came (the next read
  // tells which), false when the time ran out. One call instead of a poll
  // followed by the read.
  bool await() {
    if (buffered() || ended_) return true;
    if (buf_.empty()) buf_.resize(kReadBuffer);
    while (true) {
      ssize_t n = ::recv(fd_, buf_.data(), buf_.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      pos_ = 0;
      end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
      if (n <= 0) {
        ended_ = true;
        failed_ = n < 0;
      }
      return true;
    }
  }

  // Frees the buffer while nothing is in it (an idle connection).
  void release() {
    if (buffered()) return;
    std::vector<char>().swap(buf_);
    pos_ = end_ = 0;
  }

 private:
  bool fill() {
    if (ended_) return false;
    if (buf_.empty()) buf_.resize(kReadBuffer);
    pos_ = end_ = 0;
    while (true) {
      ssize_t n = ::recv(fd_, buf_.data(), buf_.size(), 0);
      // The receive timeout (see Server::accepted) only paces waitForNext;
      // a read in the middle of a request waits on.
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) {
        ended_ = true;
        failed_ = n < 0;
        return false;
      }
      end_ = static_cast<std::size_t>(n);
      return true;
    }
  }

  int fd_;
  std::vector<char> buf_;
  std::size_t pos_ = 0, end_ = 0;
  bool failed_ = false;
  bool ended_ = false;  // end of stream or error seen
};

// The request body, framed by Content-Length or chunked coding.
class Body final : public BodySource {
 public:
  Body(Reader& in, int fd) : in_(in), fd_(fd) {}
  void setLength(long long n) { remaining_ = n; }
  void setChunked() { chunked_ = true; }
  void expectContinue() { sendContinue_ = true; }
  void responseStarted() { sendContinue_ = false; }
  bool complete() const { return done(); }
  bool broken() const { return broken_; }

  long read(char* buf, std::size_t size) override {
    if (broken_) return -1;
    if (done() || size == 0) return 0;
    if (sendContinue_) {
      sendContinue_ = false;
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      iovec iov{const_cast<char*>(kContinue), sizeof kContinue - 1};
      if (!writeAllTo(fd_, &iov, 1)) return fail();
    }
    if (chunked_ && remaining_ == 0 && !readChunkHeader()) return fail();
    if (done()) return 0;
    std::size_t want = static_cast<std::size_t>(std::min<long long>(remaining_, static_cast<long long>(size)));
    long n = in_.read(buf, want);
    if (n <= 0) return fail();
    remaining_ -= n;
    if (chunked_ && remaining_ == 0) {
      std::string crlf;
      if (!in_.line(crlf, 2) || !crlf.empty()) return fail();
    }
    return n;
  }

  // Skips the unread rest (bounded); false when the connection must close.
  bool drain() {
    char scratch[16 * 1024];
    long long skipped = 0;
    while (!done() && !broken_) {
      if (skipped > kMaxDrain) return false;
      long n = read(scratch, sizeof scratch);
      if (n < 0) return false;
      skipped += n;
    }
    return !broken_;
  }

 private:
  bool done() const { return chunked_ ? lastChunk_ : remaining_ <= 0; }
  long fail() {
    broken_ = true;
    return -1;
  }
  bool readChunkHeader() {
    std::string line;
    if (!in_.line(line, 1024)) return false;
    auto semi = line.find(';');
    std::string_view size = trimBlanks(std::string_view(line).substr(0, semi));
    if (size.empty() || size.size() > 15) return false;
    long long n = 0;
    for (char c : size) {
      int v = hexDigitValue(c);
      if (v < 0) return false;
      n = n * 16 + v;
    }
    if (n == 0) {
      // Trailer fields are read and dropped.
      std::size_t total = 0;
      while (true) {
        if (!in_.line(line, kMaxRequestHeadBytes)) return false;
        if (line.empty()) break;
        total += line.size();
        if (total > kMaxRequestHeadBytes) return false;
      }
      lastChunk_ = true;
      return true;
    }
    remaining_ = n;
    return true;
  }

  Reader& in_;
  int fd_;
  long long remaining_ = 0;
  bool chunked_ = false;
  bool lastChunk_ = false;
  bool broken_ = false;
  bool sendContinue_ = false;
};

class Writer final : public ResponseWriter {
 public:
  Writer(int fd, bool http11, bool head, Body& body) : fd_(fd), http11_(http11), head_(head), body_(body) {}

  bool keepAlive = true;

  void start(int status, const Headers& headers) override {
    if (started_) return;
    started_ = true;
    body_.responseStarted();
    bodyAllowed_ = !head_ && status >= 200 && status != 204 && status != 304;
    pending_ = (http11_ ? "HTTP/1.1 " : "HTTP/1.0 ") + std::to_string(status) + " " + reason(status) + "\r\n";
    bool hasLength = false;
    for (const auto& h : headers) {
      if (equalsIgnoreCase(h.name, "Transfer-Encoding") || equalsIgnoreCase(h.name, "Connection") ||
          equalsIgnoreCase(h.name, "Keep-Alive"))
        continue;
      if (equalsIgnoreCase(h.name, "Content-Length")) {
        char* end = nullptr;
        long long n = std::strtoll(h.value.c_str(), &end, 10);
        if (end == h.value.c_str() || *end != '\0' || n < 0 || hasLength) continue;
        hasLength = true;
        length_ = n;
      }
      // Header names and values with line breaks would split the answer.
      if (h.name.find_first_of("\r\n:") != std::string::npos || h.value.find_first_of("\r\n") != std::string::npos)
        continue;
      pending_ += h.name + ": " + h.value + "\r\n";
    }
    if (bodyAllowed_ && !hasLength) {
      if (http11_) {
        chunked_ = true;
        pending_ += "Transfer-Encoding: chunked\r\n";
      } else {
        keepAlive = false;  // the end of the connection ends the body
      }
    }
    if (!keepAlive) pending_ += "Connection: close\r\n";
    pending_ += "\r\n";
  }

  bool write(const char* data, std::size_t size) override {
    if (!started_ || gone_) return false;
    if (!bodyAllowed_ || size == 0) return flushPending();
    if (length_ >= 0) {
      if (static_cast<long long>(size) > length_ - sent_) {
        gone_ = true;  // more bytes than announced: the answer is broken
        return false;
      }
      iovec iov[2] = {{pending_.data(), pending_.size()}, {const_cast<char*>(data), size}};
      bool ok = writeAllTo(fd_, pending_.empty() ? iov + 1 : iov, pending_.empty() ? 1 : 2);
      pending_.clear();
      sent_ += static_cast<long long>(size);
      return ok || (gone_ = true, false);
    }
    if (chunked_) {
      char head[32];
      int hn = std::snprintf(head, sizeof head, "%zx\r\n", size);
      iovec iov[4] = {{pending_.data(), pending_.size()},
                      {head, static_cast<std::size_t>(hn)},
                      {const_cast<char*>(data), size},
                      {const_cast<char*>("\r\n"), 2}};
      bool ok = writeAllTo(fd_, iov, 4);
      pending_.clear();
      return ok || (gone_ = true, false);
    }
    iovec iov[2] = {{pending_.data(), pending_.size()}, {const_cast<char*>(data), size}};
    bool ok = writeAllTo(fd_, iov, 2);
    pending_.clear();
    return ok || (gone_ = true, false);
  }

  void finish() override {
    if (!started_ || finished_ || gone_) return;
    if (bodyAllowed_ && length_ >= 0 && sent_ != length_) return;  // short body: left unfinished
    if (chunked_) pending_ += "0\r\n\r\n";
    if (!flushPending()) return;
    finished_ = true;
  }

  // The client closed or reset its connection. Browsers end an aborted
  // request so; an HTTP client does not half-close while it waits for its
  // answer, so the end of its sending side counts as leaving too.
  bool peerGone() override {
    if (gone_) return true;
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) gone_ = true;
    return gone_;
  }

  bool started() const { return started_; }
  bool finished() const { return finished_; }

 private:
  bool flushPending() {
    if (pending_.empty()) return true;
    iovec iov{pending_.data(), pending_.size()};
    bool ok = writeAllTo(fd_, &iov, 1);
    pending_.clear();
    if (!ok) gone_ = true;
    return ok;
  }

  int fd_;
  bool http11_, head_;
  Body& body_;
  bool started_ = false, finished_ = false, gone_ = false;
  bool bodyAllowed_ = true, chunked_ = false;
  long long length_ = -1, sent_ = 0;
  std::string pending_;
};

void simpleAnswer(int fd, int status, const char* text) {
  std::string msg = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                    "\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff\r\n"
                    "Connection: close\r\nContent-Length: " +
                    std::to_string(std::strlen(text) + 1) + "\r\n\r\n" + text + "\n";
  iovec iov{msg.data(), msg.size()};
  writeAllTo(fd, &iov, 1);
}

}  // namespace

// One connection; closes its socket when it owns it.
struct Server::Connection {
  Connection(int f, bool owns) : fd(f), in(f), ownsFd(owns) {}
  ~Connection() {
    if (ownsFd) ::close(fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  int fd;
  Reader in;
  bool ownsFd;
  bool watched = false;       // registered with the watcher
  Server::HandBack handBack;  // set for adopted connections
};

Server::Server(Handler& handler, std::size_t workers) : handler_(handler), pool_(workers) {}

Server::~Server() { stop(); }

std::string Server::listen(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &res); rc != 0) {
    return "cannot resolve " + host + ": " + gai_strerror(rc);
  }
  std::string err = "no address for " + host;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, 1024) == 0) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
      port_ = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
      listenFd_ = fd;
      err.clear();
      break;
    }
    err = "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(res);
  return err;
}

int Server::takeListener() { return std::exchange(listenFd_, -1); }

void Server::start() {
  pollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  if (listenFd_ >= 0) {
    ev.data.fd = listenFd_;
    ::epoll_ctl(pollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
  }
  ev.data.fd = wakeFd_;
  ::epoll_ctl(pollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
  watchThread_ = std::thread([this] { watchLoop(); });
}

void Server::stop() {
  if (stopping_.exchange(true)) return;
  if (wakeFd_ >= 0) {
    std::uint64_t one = 1;
    ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    (void)ignored;
  }
  if (watchThread_.joinable()) watchThread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  {
    std::lock_guard lock(mu_);
    for (auto& [fd, c] : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  // A handler waiting on something else (an upstream server) may not notice at
  // once; give it a few seconds.
  bool ended = pool_.stop(std::chrono::seconds(5));
  std::lock_guard lock(mu_);
  // Connections still queued or watched were never picked up again.
  if (ended) {
    connections_.clear();
    connectionCount_ = 0;
  }
  if (pollFd_ >= 0) ::close(pollFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
  pollFd_ = wakeFd_ = -1;
}

void Server::watchLoop() {
  epoll_event events[64];
  while (!stopping_) {
    int n = ::epoll_wait(pollFd_, events, 64, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n && !stopping_; ++i) {
      int fd = events[i].data.fd;
      if (fd == wakeFd_) continue;
      if (fd == listenFd_) {
        while (true) {
          int cfd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
          if (cfd >= 0) {
            accepted(cfd);
            continue;
          }
          if (errno == EINTR || errno == ECONNABORTED) continue;
          if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
          break;  // EAGAIN: all taken
        }
        continue;
      }
      Connection* c = nullptr;
      {
        std::lock_guard lock(mu_);
        auto it = connections_.find(fd);
        if (it != connections_.end()) c = it->second.get();
      }
      if (c && !pool_.post([this, c] { serve(c); })) return;
    }
  }
}

void Server::accepted(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ++accepted_;
  enqueue(std::make_unique<Connection>(fd, true));
}

void Server::adopt(int fd, std::string buffered, HandBack handBack) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  auto owned = std::make_unique<Connection>(fd, true);
  owned->in.prefill(std::move(buffered));
  owned->handBack = std::move(handBack);
  enqueue(std::move(owned));
}

void Server::enqueue(std::unique_ptr<Connection> owned) {
  const int fd = owned->fd;
  // Reads give up after this long (the reader tries again, except while a
  // worker waits for the next request: it looks whether it is needed
  // elsewhere).
  timeval idleCheck{0, kIdleCheckMs * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idleCheck, sizeof idleCheck);
  Connection* c;
  bool crowded;
  {
    std::lock_guard lock(mu_);
    c = owned.get();
    connections_.emplace(fd, std::move(owned));
    connectionCount_ = connections_.size();
    crowded = connections_.size() > pool_.maxThreads();
  }
  // With a worker for every connection it is served at once (its request is
  // usually on the way already); otherwise it waits for data first, so that a
  // connection that sends nothing holds no worker. An adopted connection has
  // its request already.
  if (crowded && !c->in.buffered()) {
    park(c);
  } else if (!pool_.post([this, c] { serve(c); })) {
    drop(c);
  }
}

void Server::serve(Connection* c) {
  while (serveRequest(*c)) {
    if (c->handBack) {
      HandBack handBack = std::move(c->handBack);
      std::string rest = c->in.takeBuffered();
      int fd = c->fd;
      c->ownsFd = false;
      if (c->watched) ::epoll_ctl(pollFd_, EPOLL_CTL_DEL, fd, nullptr);
      drop(c);
      int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
      handBack(fd, std::move(rest));
      return;
    }
    if (!waitForNext(*c)) {
      park(c);
      return;
    }
  }
  drop(c);
}

// True when the next request on `c` should be read by this worker: data is
// there, or every open connection can have a worker of its own. False: hand
// it back. (While that holds, a connection queued for a worker is only
// waiting for a thread to wake or start: it is not a reason to hand this one
// back, which would cost the watcher, the queue and another worker's wake-up
// for its next request.)
bool Server::waitForNext(Connection& c) {
  if (c.in.buffered()) return true;
  while (!stopping_) {
    if (connectionCount_.load(std::memory_order_relaxed) > pool_.maxThreads()) return false;
    if (c.in.await()) return true;  // data, end of stream or an error: the read tells
  }
  return true;
}

void Server::park(Connection* c) {
  c->in.release();
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
  ev.data.fd = c->fd;
  int rc = ::epoll_ctl(pollFd_, c->watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c->fd, &ev);
  if (rc != 0) {
    drop(c);
    return;
  }
  c->watched = true;
}

void Server::drop(Connection* c) {
  std::lock_guard lock(mu_);
  connections_.erase(c->fd);
  connectionCount_ = connections_.size();
}

void Server::serveSocket(int fd) {
  Connection c(fd, false);
  while (serveRequest(c)) {
  }
}

// Reads and answers one request; true when the connection stays open.
bool Server::serveRequest(Connection& c) {
  const int fd = c.fd;
  Reader& in = c.in;
  std::string line;
  if (stopping_) return false;
  // Request line (empty lines before it are allowed).
  do {
    if (!in.line(line, kMaxRequestHeadBytes)) return false;
  } while (line.empty());
  RequestHead head;
  auto refused = [&](int status) {
    simpleAnswer(fd, status,
                 status == 505   ? "unsupported HTTP version"
                 : status == 431 ? "request headers too large"
                                 : "bad request");
    return false;
  };
  if (int status = parseRequestLine(line, head)) return refused(status);
  std::size_t total = 0;
  while (true) {
    if (!in.line(line, kMaxRequestHeadBytes)) return false;
    if (line.empty()) break;
    if (int status = addHeaderField(line, total, head)) return refused(status);
  }
  if (int status = frameBody(head)) return refused(status);

  Request& req = head.request;
  Body body(in, fd);
  if (head.chunked) body.setChunked();
  if (head.contentLength >= 0) body.setLength(head.contentLength);
  if (head.expectContinue) body.expectContinue();
  Writer out(fd, head.http11, req.method == "HEAD", body);
  out.keepAlive = head.keepAlive;
  handler_.serve(req, body, out);
  if (!out.started()) {
    // A handler gives up without an answer only when the request body broke.
    simpleAnswer(fd, body.broken() ? 400 : 500, body.broken() ? "bad request" : "internal error");
    return false;
  }
  if (!out.finished() || !out.keepAlive || body.broken()) return false;
  if (!body.complete() && !body.drain()) return false;
  return true;
}

}  // namespace orvane::http
