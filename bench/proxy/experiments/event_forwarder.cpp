// A ceiling experiment for /api/ forwarding, not part of the product: one epoll
// loop per thread for the page connections AND for kept-alive connections to a
// plain-HTTP upstream, with a minimal HTTP/1.1 client of its own (requests
// without a body, answers with Content-Length). No limits, no TLS, no gate, no
// back-pressure: the least CPU per request an event-driven path with its own
// upstream client could spend on this machine, to compare with nginx.
//
//   bench_event_forwarder --upstream http://127.0.0.1:PORT [--threads N]
//
// With N > 1 every thread has its own listener on the same port
// (SO_REUSEPORT) and its own pool of upstream connections. Prints
// {"listening":"http://127.0.0.1:PORT"} and runs until killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

enum class Kind { kListener, kClient, kUpstream };

struct Upstream;

struct Client {
  Kind kind = Kind::kClient;
  int fd = -1;
  std::string in;   // received, not yet taken as a request
  std::string out;  // waiting for the socket to take it
  Upstream* up = nullptr;
  bool close_after = false;
  bool dead = false;
};

struct Upstream {
  Kind kind = Kind::kUpstream;
  int fd = -1;
  std::string out;      // request bytes the socket has not taken yet
  std::string in;       // answer head not complete yet
  std::string request;  // kept for one retry on a reused connection
  Client* client = nullptr;
  bool reused = false;
  bool got_bytes = false;
  bool head_done = false;
  bool keep_alive = true;
  long long body_left = 0;
  bool dead = false;
};

struct Listener {
  Kind kind = Kind::kListener;
  int fd = -1;
};

constexpr std::string_view kHopByHop[] = {"connection", "keep-alive", "proxy-connection", "te",
                                          "trailer",    "upgrade",    "transfer-encoding"};

bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool hop_by_hop(std::string_view name) {
  for (auto h : kHopByHop)
    if (same(name, h)) return true;
  return false;
}

// Calls fn(name, value) for each header line of a head (after its first line,
// up to the empty line); false if a line has no colon.
template <class Fn>
bool each_header(std::string_view head, Fn fn) {
  std::size_t pos = head.find("\r\n") + 2;
  while (pos < head.size()) {
    std::size_t end = head.find("\r\n", pos);
    if (end == pos || end == std::string_view::npos) break;
    std::string_view line = head.substr(pos, end - pos);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    fn(line.substr(0, colon), value, line);
    pos = end + 2;
  }
  return true;
}

void no_delay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

class Loop {
 public:
  Loop(int listen_fd, sockaddr_in upstream) : upstream_(upstream) {
    ep_ = ::epoll_create1(EPOLL_CLOEXEC);
    listener_.fd = listen_fd;
    watch(listen_fd, &listener_, EPOLLIN);
  }

  void run() {
    epoll_event evs[256];
    for (;;) {
      int n = ::epoll_wait(ep_, evs, 256, -1);
      for (int i = 0; i < n; ++i) {
        void* p = evs[i].data.ptr;
        switch (*static_cast<Kind*>(p)) {
          case Kind::kListener: accept_all(); break;
          case Kind::kClient: on_client(static_cast<Client*>(p), evs[i].events); break;
          case Kind::kUpstream: on_upstream(static_cast<Upstream*>(p), evs[i].events); break;
        }
      }
      // Objects closed in this round are freed only now: a later event of the
      // same round may still name them.
      for (auto* c : dead_clients_) delete c;
      for (auto* u : dead_upstreams_) delete u;
      dead_clients_.clear();
      dead_upstreams_.clear();
    }
  }

 private:
  void watch(int fd, void* p, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = p;
    ::epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev);
  }

  void accept_all() {
    for (;;) {
      int fd = ::accept4(listener_.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      no_delay(fd);
      auto* c = new Client;
      c->fd = fd;
      watch(fd, c, EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET);
    }
  }

  // Reads what the socket has into `into` (or straight on to the client for a
  // body); false when the peer closed or failed.
  static bool read_some(int fd, std::string& into) {
    char buf[16384];
    for (;;) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) {
        into.append(buf, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buf) return true;  // drained; edge-triggered
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
      return false;
    }
  }

  static bool send_or_keep(int fd, std::string& pending, const char* data, std::size_t len) {
    if (pending.empty()) {
      ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno != EAGAIN && errno != ENOTCONN) return false;
        n = 0;
      }
      data += n;
      len -= static_cast<std::size_t>(n);
    }
    pending.append(data, len);
    return true;
  }

  static bool flush(int fd, std::string& pending) {
    if (pending.empty()) return true;
    ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == ENOTCONN;
    pending.erase(0, static_cast<std::size_t>(n));
    return true;
  }

  void close_client(Client* c) {
    if (c->dead) return;
    c->dead = true;
    if (c->up) {
      c->up->client = nullptr;
      close_upstream(c->up);  // an exchange left half-way cannot be reused
      c->up = nullptr;
    }
    ::close(c->fd);
    dead_clients_.push_back(c);
  }

  void close_upstream(Upstream* u) {
    if (u->dead) return;
    u->dead = true;
    ::close(u->fd);
    dead_upstreams_.push_back(u);
  }

  void on_client(Client* c, std::uint32_t events) {
    if (events & EPOLLERR) return close_client(c);
    if ((events & EPOLLOUT) && !flush(c->fd, c->out)) return close_client(c);
    if (c->close_after && !c->up && c->out.empty()) return close_client(c);
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) {
      if (!read_some(c->fd, c->in)) return close_client(c);
      next_request(c);
    }
  }

  void answer_error(Client* c, std::string_view status) {
    std::string r = "HTTP/1.1 ";
    r.append(status).append("\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    c->close_after = true;
    if (!send_or_keep(c->fd, c->out, r.data(), r.size()) || c->out.empty()) close_client(c);
  }

  // Takes the next complete request head from the client's input and sends it
  // upstream.
  void next_request(Client* c) {
    if (c->up || c->dead || c->close_after) return;
    std::size_t end = c->in.find("\r\n\r\n");
    if (end == std::string::npos) return;
    std::string_view head(c->in.data(), end + 4);
    std::size_t sp1 = head.find(' ');
    std::size_t sp2 = head.find(' ', sp1 + 1);
    std::size_t eol = head.find("\r\n");
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos || sp2 > eol)
      return answer_error(c, "400 Bad Request");
    std::string_view version = head.substr(sp2 + 1, eol - sp2 - 1);
    bool has_body = false;
    c->close_after = version != "HTTP/1.1";
    std::string req;
    req.reserve(head.size() + 32);
    req.append(head.substr(0, sp2)).append(" HTTP/1.1\r\n");
    bool ok = each_header(head, [&](std::string_view name, std::string_view value, std::string_view line) {
      if (same(name, "connection")) {
        if (same(value, "close")) c->close_after = true;
        if (same(value, "keep-alive")) c->close_after = false;
      }
      if ((same(name, "content-length") && value != "0") || same(name, "transfer-encoding")) has_body = true;
      if (hop_by_hop(name)) return;
      req.append(line).append("\r\n");
    });
    if (!ok) return answer_error(c, "400 Bad Request");
    if (has_body) return answer_error(c, "501 Not Implemented");
    req.append("\r\n");
    c->in.erase(0, end + 4);
    start_exchange(c, std::move(req), /*fresh=*/false);
  }

  void start_exchange(Client* c, std::string req, bool fresh) {
    Upstream* u = nullptr;
    if (!fresh && !idle_.empty()) {
      u = idle_.back();
      idle_.pop_back();
      u->reused = true;
    } else {
      u = connect_upstream();
      if (!u) return answer_error(c, "502 Bad Gateway");
    }
    u->client = c;
    c->up = u;
    u->got_bytes = u->head_done = false;
    u->keep_alive = true;
    u->in.clear();
    u->request = std::move(req);
    if (!send_or_keep(u->fd, u->out, u->request.data(), u->request.size())) retry_or_fail(u);
  }

  Upstream* connect_upstream() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    no_delay(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&upstream_), sizeof upstream_) < 0 && errno != EINPROGRESS) {
      ::close(fd);
      return nullptr;
    }
    auto* u = new Upstream;
    u->fd = fd;
    watch(fd, u, EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET);
    return u;
  }

  // The upstream failed: a kept connection the server had closed before our
  // request gets one fresh try; otherwise the page gets 502, or, once the
  // answer has begun, its connection is cut.
  void retry_or_fail(Upstream* u) {
    Client* c = u->client;
    u->client = nullptr;
    close_upstream(u);
    if (!c) return;
    c->up = nullptr;
    if (u->reused && !u->got_bytes) return start_exchange(c, std::move(u->request), /*fresh=*/true);
    if (!u->head_done) return answer_error(c, "502 Bad Gateway");
    close_client(c);
  }

  void on_upstream(Upstream* u, std::uint32_t events) {
    if (u->dead) return;
    if (!u->client) {  // idle in the pool: anything but writability means it is gone
      if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
        std::erase(idle_, u);
        close_upstream(u);
      }
      return;
    }
    if (events & EPOLLERR) return retry_or_fail(u);
    if ((events & EPOLLOUT) && !flush(u->fd, u->out)) return retry_or_fail(u);
    if (!(events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP))) return;
    std::size_t before = u->in.size();
    bool open = read_some(u->fd, u->in);
    if (u->in.size() > before) u->got_bytes = true;
    if (!u->head_done && !take_head(u)) return;
    if (u->head_done && !u->in.empty()) {
      Client* c = u->client;
      std::size_t k = static_cast<std::size_t>(std::min<long long>(u->body_left, u->in.size()));
      if (k < u->in.size()) u->keep_alive = false;  // more than the answer: do not trust it again
      u->body_left -= static_cast<long long>(k);
      bool sent = send_or_keep(c->fd, c->out, u->in.data(), k);
      u->in.clear();
      if (!sent) return close_client(c);
    }
    if (u->head_done && u->body_left == 0) return finish(u, open);
    if (!open) retry_or_fail(u);
  }

  // Parses the answer head once it is complete and sends the page its head;
  // false when the exchange ended here.
  bool take_head(Upstream* u) {
    std::size_t end = u->in.find("\r\n\r\n");
    if (end == std::string::npos) return true;
    Client* c = u->client;
    std::string_view head(u->in.data(), end + 4);
    if (head.size() < 12 || head.substr(0, 5) != "HTTP/") {
      retry_or_fail(u);
      return false;
    }
    int status = std::atoi(head.data() + 9);
    u->keep_alive = head.substr(0, 8) == "HTTP/1.1";
    long long length = -1;
    bool chunked = false;
    std::string out;
    out.reserve(head.size() + 32);
    out.append(head.substr(0, head.find("\r\n") + 2));
    bool ok = each_header(head, [&](std::string_view name, std::string_view value, std::string_view line) {
      if (same(name, "content-length")) length = std::atoll(std::string(value).c_str());
      if (same(name, "transfer-encoding")) chunked = true;
      if (same(name, "connection") && same(value, "close")) u->keep_alive = false;
      if (hop_by_hop(name)) return;
      out.append(line).append("\r\n");
    });
    bool no_body = status == 204 || status == 304 || (status >= 100 && status < 200);
    if (!ok || chunked || (length < 0 && !no_body)) {  // not needed for the measurement
      u->got_bytes = true;
      retry_or_fail(u);
      return false;
    }
    if (c->close_after) out.append("Connection: close\r\n");
    out.append("\r\n");
    u->head_done = true;
    u->body_left = no_body ? 0 : length;
    u->in.erase(0, end + 4);
    // The head and the body's first part leave in one send.
    std::size_t k = static_cast<std::size_t>(std::min<long long>(u->body_left, u->in.size()));
    out.append(u->in, 0, k);
    if (k < u->in.size()) u->keep_alive = false;
    u->body_left -= static_cast<long long>(k);
    u->in.clear();
    if (!send_or_keep(c->fd, c->out, out.data(), out.size())) {
      close_client(c);
      return false;
    }
    return true;
  }

  void finish(Upstream* u, bool open) {
    Client* c = u->client;
    c->up = nullptr;
    u->client = nullptr;
    u->request.clear();
    if (open && u->keep_alive)
      idle_.push_back(u);
    else
      close_upstream(u);
    if (c->close_after) {
      if (c->out.empty()) close_client(c);
      return;
    }
    next_request(c);
  }

  int ep_ = -1;
  Listener listener_;
  sockaddr_in upstream_;
  std::vector<Upstream*> idle_;
  std::vector<Client*> dead_clients_;
  std::vector<Upstream*> dead_upstreams_;
};

int listen_on(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || ::listen(fd, 1024) < 0) {
    std::perror("listen");
    std::exit(1);
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  std::string upstream;
  int threads = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view k = argv[i];
    if (k == "--upstream") upstream = argv[i + 1];
    if (k == "--threads") threads = std::atoi(argv[i + 1]);
  }
  sockaddr_in up{};
  up.sin_family = AF_INET;
  std::size_t colon = upstream.rfind(':');
  if (upstream.rfind("http://", 0) != 0 || colon == std::string::npos || threads < 1 ||
      ::inet_pton(AF_INET, upstream.substr(7, colon - 7).c_str(), &up.sin_addr) != 1) {
    std::fprintf(stderr, "usage: %s --upstream http://IPV4:PORT [--threads N]\n", argv[0]);
    return 2;
  }
  up.sin_port = htons(static_cast<std::uint16_t>(std::atoi(upstream.c_str() + colon + 1)));

  std::vector<int> fds{listen_on(0)};
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  ::getsockname(fds[0], reinterpret_cast<sockaddr*>(&bound), &len);
  int port = ntohs(bound.sin_port);
  for (int i = 1; i < threads; ++i) fds.push_back(listen_on(port));

  std::vector<std::thread> loops;
  for (int fd : fds) loops.emplace_back([fd, up] { Loop(fd, up).run(); });
  std::printf("{\"listening\":\"http://127.0.0.1:%d\"}\n", port);
  std::fflush(stdout);
  for (auto& t : loops) t.join();
  return 0;
}
