#include "forward_loop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "answer_body.h"
#include "forward_messages.h"
#include "orvane/api_proxy.h"
#include "orvane/http/request_head.h"
#include "orvane/http/response_head.h"
#include "orvane/http/text.h"
#include "orvane/unique_fd.h"

namespace orvane::httpshell {

namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { kListener, kWake, kPage, kServer };

// Targets and field values the loop sends on as they are: no blanks or
// control characters in a target, none but tab in a field. Anything else
// goes the workers' way.
bool plainTarget(std::string_view s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}
bool plainFields(const http::Headers& headers) {
  for (const auto& h : headers) {
    for (unsigned char c : h.name)
      if (c <= 0x20 || c == 0x7f) return false;
    for (unsigned char c : h.value)
      if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

bool isHtml(std::string_view type) {
  type = http::trimBlanks(type.substr(0, type.find(';')));
  return http::equalsIgnoreCase(type, "text/html") || http::equalsIgnoreCase(type, "application/xhtml+xml");
}

void noDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

struct Page;

// A connection to the server.
struct Upstream {
  Kind kind = Kind::kServer;
  UniqueFd fd;
  std::string server;  // its pool
  std::string out;     // request bytes the socket has not taken yet
  std::string in;      // the answer's head while it is incomplete
  Page* page = nullptr;
  bool connected = false;
  bool reused = false;
  bool canRead = false, canWrite = false;
  bool closed = false;
  Clock::time_point idleSince;
};

// A page connection and its one exchange at a time.
struct Page {
  enum class State { kHead, kForward, kClosing };
  Kind kind = Kind::kPage;
  UniqueFd fd;
  std::string in, out;
  State state = State::kHead;
  bool canRead = true, canWrite = true;
  bool gone = false, closed = false;
  http::RequestHeadParser parser;

  http::RequestHead head;
  bool sandbox = false, navigation = false;
  long long bodyLeft = 0;  // request body bytes not yet read from the page
  std::string replay;      // head and body sent so far, while they may be sent again
  bool replayable = false;
  DesktopAPIProxy::DirectRoute route;
  Upstream* up = nullptr;
  http::ResponseHeadParser answerParser;
  http::ResponseHead answer;
  bool gotAnswerByte = false, answerStarted = false, answerDone = false;
  bool closeAfter = false;  // the page connection ends with this answer
  std::optional<AnswerBody> body;

  void resetExchange() {
    head = {};
    parser = {};
    bodyLeft = 0;
    replay.clear();
    replayable = false;
    up = nullptr;
    answerParser.reset();
    answer = {};
    gotAnswerByte = answerStarted = answerDone = false;
    closeAfter = false;
    body.reset();
  }
};

}  // namespace

class ForwardLoops::Loop {
 public:
  Loop(Handler& shell, http::Server& workers, int listenFd)
      : shell_(shell), workers_(workers), listenFd_(listenFd), scratch_(64 * 1024) {
    ep_.reset(::epoll_create1(EPOLL_CLOEXEC));
    wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLEXCLUSIVE;
    ev.data.ptr = &listenerKind_;
    ::epoll_ctl(ep_.get(), EPOLL_CTL_ADD, listenFd_, &ev);
    ev.events = EPOLLIN;
    ev.data.ptr = &wakeKind_;
    ::epoll_ctl(ep_.get(), EPOLL_CTL_ADD, wake_.get(), &ev);
  }

  void run() {
    epoll_event events[256];
    while (!stopping_.load()) {
      int n = ::epoll_wait(ep_.get(), events, 256, idleCount_ > 0 ? 1000 : -1);
      if (n < 0 && errno != EINTR) break;
      for (int i = 0; i < n; ++i) {
        void* p = events[i].data.ptr;
        switch (*static_cast<Kind*>(p)) {
          case Kind::kListener: acceptAll(); break;
          case Kind::kWake: takeReturned(); break;
          case Kind::kPage: onPage(static_cast<Page*>(p), events[i].events); break;
          case Kind::kServer: onServer(static_cast<Upstream*>(p), events[i].events); break;
        }
      }
      // Objects closed in this round are freed only now: a later event of the
      // same round may still name them.
      deadPages_.clear();
      deadServers_.clear();
      if (idleCount_ > 0) dropExpired();
    }
  }

  void stop() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    wake();
  }

  // From a worker: the connection's answer is done and it stays open.
  void handBack(int fd, std::string buffered) {
    {
      std::lock_guard lock(mu_);
      if (stopping_) {
        ::close(fd);
        return;
      }
      returned_.emplace_back(fd, std::move(buffered));
    }
    wake();
  }

 private:
  void wake() {
    std::uint64_t one = 1;
    ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
    (void)ignored;
  }

  void watch(int fd, void* p) {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    ev.data.ptr = p;
    ::epoll_ctl(ep_.get(), EPOLL_CTL_ADD, fd, &ev);
  }

  Page* addPage(int fd, std::string buffered) {
    auto owned = std::make_unique<Page>();
    Page* p = owned.get();
    p->fd.reset(fd);
    p->in = std::move(buffered);
    pages_.emplace(p, std::move(owned));
    watch(fd, p);
    return p;
  }

  void acceptAll() {
    while (true) {
      int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // Out of descriptors or memory: the listener stays readable, so wait
        // a little instead of turning at once.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
      }
      noDelay(fd);
      pump(addPage(fd, {}));
    }
  }

  void takeReturned() {
    std::uint64_t count;
    ssize_t ignored = ::read(wake_.get(), &count, sizeof count);
    (void)ignored;
    std::vector<std::pair<int, std::string>> returned;
    {
      std::lock_guard lock(mu_);
      returned.swap(returned_);
    }
    for (auto& [fd, buffered] : returned) pump(addPage(fd, std::move(buffered)));
  }

  void onPage(Page* p, std::uint32_t events) {
    if (p->closed) return;
    if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) p->gone = true;
    if (events & EPOLLIN) p->canRead = true;
    if (events & EPOLLOUT) p->canWrite = true;
    pump(p);
  }

  void onServer(Upstream* u, std::uint32_t events) {
    if (u->closed) return;
    if (!u->page) {
      // A kept connection has nothing to say: it was closed (or is broken).
      char c;
      ssize_t n = ::recv(u->fd.get(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      forgetIdle(u);
      closeServer(u);
      return;
    }
    Page* page = u->page;  // the failure paths below let go of it
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) u->canRead = true;
    if (events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) u->canWrite = true;
    if (!u->connected && u->canWrite) {
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(u->fd.get(), SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) {
        serverFailed(page);
        pump(page);
        return;
      }
      u->connected = true;
    }
    pump(page);
  }

  // Reads what the page sent: 1 when bytes came, 0 when there are none now,
  // -1 when the page has gone (closed here).
  int readPage(Page* p) {
    while (true) {
      ssize_t n = ::recv(p->fd.get(), scratch_.data(), scratch_.size(), 0);
      if (n > 0) {
        p->in.append(scratch_.data(), static_cast<std::size_t>(n));
        return 1;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        p->canRead = false;
        return 0;
      }
      closePage(p);
      return -1;
    }
  }

  // Makes all the progress the connection and its exchange can make now.
  void pump(Page* p) {
    while (!p->closed) {
      if (p->gone) {
        closePage(p);  // also ends its exchange with the server
        return;
      }
      bool progress = false;
      if (!p->out.empty() && p->canWrite) {
        ssize_t n = ::send(p->fd.get(), p->out.data(), p->out.size(), MSG_NOSIGNAL);
        if (n > 0) {
          p->out.erase(0, static_cast<std::size_t>(n));
          if (p->out.empty() && p->out.capacity() > 16 * 1024) std::string().swap(p->out);  // idle ones keep none
          progress = true;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          p->canWrite = false;
        } else if (!(n < 0 && errno == EINTR)) {
          closePage(p);
          return;
        }
      }
      switch (p->state) {
        case Page::State::kClosing:
          if (p->out.empty()) {
            closePage(p);
            return;
          }
          break;
        case Page::State::kHead:
          if (p->in.empty()) std::string().swap(p->in);  // an idle connection keeps no buffer
          if (!p->in.empty()) {
            auto r = p->parser.parse(p->in, p->head);
            if (r == http::RequestHeadParser::Result::kComplete) {
              startExchange(p);
              progress = true;
              break;
            }
            if (r == http::RequestHeadParser::Result::kRefused) {
              handOver(p);  // the workers give the same answer
              return;
            }
          }
          if (p->canRead && readPage(p) > 0) progress = true;
          break;
        case Page::State::kForward: progress = forward(p) || progress; break;
      }
      if (!progress) return;
    }
  }

  // One step of the exchange; true when something moved or changed.
  bool forward(Page* p) {
    Upstream* u = p->up;
    bool progress = false;
    // The page's body, as far as the server's side has room.
    if (p->bodyLeft > 0 && u->out.size() < kExchangeBuffer) {
      if (p->in.empty() && p->canRead) {
        int r = readPage(p);
        if (r < 0) return false;
        progress = r > 0;
      }
      if (!p->in.empty()) {
        std::size_t n = std::min<std::size_t>(
            {p->in.size(), static_cast<std::size_t>(p->bodyLeft), kExchangeBuffer - u->out.size()});
        u->out.append(p->in, 0, n);
        if (p->replayable) p->replay.append(p->in, 0, n);
        p->in.erase(0, n);
        p->bodyLeft -= static_cast<long long>(n);
        progress = true;
      }
    }
    if (u->connected && !u->out.empty() && u->canWrite) {
      ssize_t n = ::send(u->fd.get(), u->out.data(), u->out.size(), MSG_NOSIGNAL);
      if (n > 0) {
        u->out.erase(0, static_cast<std::size_t>(n));
        progress = true;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        u->canWrite = false;
      } else if (!(n < 0 && errno == EINTR)) {
        serverFailed(p);
        return true;
      }
    }
    // The server's answer, as far as the page's side has room.
    if (!p->answerDone && u->canRead && p->out.size() < kExchangeBuffer) {
      ssize_t n = ::recv(u->fd.get(), scratch_.data(), scratch_.size(), 0);
      if (n > 0) {
        p->gotAnswerByte = true;
        answerBytes(p, std::string_view(scratch_.data(), static_cast<std::size_t>(n)));
        progress = true;
      } else if (n == 0) {
        serverEnded(p);
        return true;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        u->canRead = false;
      } else if (errno != EINTR) {
        serverFailed(p);
        return true;
      }
    }
    if (p->state == Page::State::kForward && p->answerDone && p->up) {
      finishExchange(p);
      return true;
    }
    return progress;
  }

  void startExchange(Page* p) {
    const http::Request& request = p->head.request;
    GateDecision decision = shell_.gate().decide(request);
    // Tickets, chunked page bodies and 100-continue stay with the workers,
    // as does every server the transfer library has to reach.
    if (decision.route != Route::Forward || decision.needsTicket || p->head.chunked || p->head.expectContinue ||
        !plainTarget(request.target) || !plainFields(request.headers) ||
        !shell_.host().proxy().directRoute(request.target, p->route)) {
      handOver(p);
      return;
    }
    p->in.erase(0, p->parser.headBytes());
    p->sandbox = decision.sandbox;
    p->navigation = isNavigation(request);
    p->bodyLeft = std::max(0LL, p->head.contentLength);

    std::string out = serverRequestHead(request, p->route.target, p->head.contentLength, p->route.server);
    p->replayable = out.size() + static_cast<std::size_t>(p->bodyLeft) <= kMaxReplayBytes;
    if (p->replayable) p->replay = out;
    p->state = Page::State::kForward;
    if (!connectTo(p, std::move(out))) failBeforeAnswer(p);
  }

  // Gives the exchange a kept connection to its server (unless `fresh`), else
  // a new one, with `request` to send.
  bool connectTo(Page* p, std::string request, bool fresh = false) {
    Upstream* u = nullptr;
    auto it = idle_.find(p->route.server);
    if (!fresh && it != idle_.end() && !it->second.empty()) {
      u = it->second.back();
      it->second.pop_back();
      --idleCount_;
      u->reused = true;
      u->canWrite = true;
    } else {
      const auto& address = p->route.address;
      UniqueFd fd(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      if (fd.get() < 0) return false;
      noDelay(fd.get());
      int rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), p->route.addressLength);
      if (rc != 0 && errno != EINPROGRESS) return false;
      auto owned = std::make_unique<Upstream>();
      u = owned.get();
      u->fd.reset(fd.release());
      u->server = p->route.server;
      u->connected = rc == 0;
      u->canWrite = rc == 0;
      servers_.emplace(u, std::move(owned));
      watch(u->fd.get(), u);
    }
    u->page = p;
    u->out = std::move(request);
    u->in.clear();
    p->up = u;
    return true;
  }

  void answerBytes(Page* p, std::string_view bytes) {
    if (p->answerStarted) {
      answerBody(p, bytes);
      return;
    }
    Upstream* u = p->up;
    u->in.append(bytes);
    while (true) {
      auto r = p->answerParser.parse(u->in, p->head.request.method == "HEAD", p->answer);
      if (r == http::ResponseHeadParser::Result::kIncomplete) return;
      if (r != http::ResponseHeadParser::Result::kComplete) {
        failBeforeAnswer(p);
        return;
      }
      std::string rest = u->in.substr(p->answerParser.headBytes());
      if (p->answer.interim()) {  // 100 Continue and the like are not passed on
        u->in = std::move(rest);
        p->answerParser.reset();
        if (u->in.empty()) return;
        continue;
      }
      // 101 is not followed, and 407 is a proxy's answer, never the server's.
      if (p->answer.status < 200 || p->answer.status == 407) {
        failBeforeAnswer(p);
        return;
      }
      u->in.clear();
      startAnswer(p);
      answerBody(p, rest);
      return;
    }
  }

  // The answer's head to the page, as the workers' writer gives it.
  void startAnswer(Page* p) {
    const http::ResponseHead& a = p->answer;
    PageAnswerHead head = pageAnswerHead(a, p->head.http11, p->head.keepAlive, p->sandbox);
    if (p->sandbox) {
      const std::string* type = http::findHeader(a.headers, "Content-Type");
      if (p->navigation && type && isHtml(*type)) shell_.documents().add(p->head.request.target);
    }
    p->closeAfter = head.closeAfter;
    p->out += head.bytes;
    p->answerStarted = true;
    p->body.emplace(a.framing, a.contentLength, head.chunked);
    if (p->body->start(p->out) == AnswerBody::Status::kDone) p->answerDone = true;
  }

  void answerBody(Page* p, std::string_view bytes) {
    auto status = p->body->take(bytes, p->out);
    if (status == AnswerBody::Status::kDone) {
      p->answerDone = true;
    } else if (status == AnswerBody::Status::kBroken) {
      cutAnswer(p);
    }
  }

  // The server closed its side.
  void serverEnded(Page* p) {
    if (!p->answerStarted) {
      serverFailed(p);
    } else if (p->body->serverClosed(p->out) == AnswerBody::Status::kDone) {
      p->answerDone = true;
      finishExchange(p);
    } else {
      cutAnswer(p);
    }
  }

  // The connection to the server failed (or closed too early).
  void serverFailed(Page* p) {
    if (p->answerStarted) {
      cutAnswer(p);
      return;
    }
    Upstream* u = p->up;
    // A kept connection the server closed meanwhile: once more on a new one.
    if (u && u->reused && !p->gotAnswerByte && p->replayable) {
      std::string replay = p->replay;
      p->up = nullptr;
      u->page = nullptr;
      closeServer(u);
      p->replayable = false;
      if (connectTo(p, std::move(replay), /*fresh=*/true)) return;
    }
    failBeforeAnswer(p);
  }

  // No answer from the server: the proxy's own 502, the cause not shown.
  void failBeforeAnswer(Page* p) {
    dropServer(p);
    p->closeAfter = !p->head.keepAlive || p->bodyLeft > 0;
    p->out += failedAnswer(p->head.http11, p->sandbox, p->closeAfter);
    endExchange(p);
  }

  // After the answer began: the page's connection is cut once what it has
  // been sent so far is out, so the page sees an incomplete answer.
  void cutAnswer(Page* p) {
    dropServer(p);
    p->state = Page::State::kClosing;
  }

  void finishExchange(Page* p) {
    Upstream* u = p->up;
    p->up = nullptr;
    u->page = nullptr;
    bool reusable = p->answer.keepAlive && p->body->reusable() && p->bodyLeft == 0 && u->out.empty() && u->in.empty();
    auto& idle = idle_[u->server];
    if (reusable && idle.size() < kMaxIdlePerServer) {
      u->idleSince = Clock::now();
      u->canRead = false;
      std::string().swap(u->out);
      std::string().swap(u->in);
      idle.push_back(u);
      ++idleCount_;
    } else {
      closeServer(u);
    }
    if (p->bodyLeft > 0) p->closeAfter = true;  // the page's body was not read to its end
    endExchange(p);
  }

  void endExchange(Page* p) {
    if (p->closeAfter) {
      p->state = Page::State::kClosing;
      return;
    }
    p->resetExchange();
    p->state = Page::State::kHead;
  }

  // The request (head and all bytes after it) goes to the workers.
  void handOver(Page* p) {
    ::epoll_ctl(ep_.get(), EPOLL_CTL_DEL, p->fd.get(), nullptr);
    int fd = p->fd.release();
    std::string buffered = std::move(p->in);
    p->closed = true;
    auto it = pages_.find(p);
    deadPages_.push_back(std::move(it->second));
    pages_.erase(it);
    workers_.adopt(fd, std::move(buffered),
                   [this](int returnedFd, std::string rest) { handBack(returnedFd, std::move(rest)); });
  }

  void closePage(Page* p) {
    if (p->closed) return;
    p->closed = true;
    dropServer(p);
    p->fd.reset();
    auto it = pages_.find(p);
    deadPages_.push_back(std::move(it->second));
    pages_.erase(it);
  }

  // Closes the page's server connection, if any: an exchange left half-way
  // cannot be reused.
  void dropServer(Page* p) {
    if (!p->up) return;
    p->up->page = nullptr;
    closeServer(p->up);
    p->up = nullptr;
  }

  void closeServer(Upstream* u) {
    if (u->closed) return;
    u->closed = true;
    u->fd.reset();
    auto it = servers_.find(u);
    deadServers_.push_back(std::move(it->second));
    servers_.erase(it);
  }

  void forgetIdle(Upstream* u) {
    auto& idle = idle_[u->server];
    for (auto it = idle.begin(); it != idle.end(); ++it) {
      if (*it == u) {
        idle.erase(it);
        --idleCount_;
        return;
      }
    }
  }

  void dropExpired() {
    auto now = Clock::now();
    if (now - lastSweep_ < std::chrono::seconds(1)) return;
    lastSweep_ = now;
    for (auto& [server, idle] : idle_) {
      // Oldest first: each kept connection was added at the end.
      while (!idle.empty() && now - idle.front()->idleSince > std::chrono::seconds(kIdleSeconds)) {
        closeServer(idle.front());
        idle.erase(idle.begin());
        --idleCount_;
      }
    }
  }

  Handler& shell_;
  http::Server& workers_;
  int listenFd_;
  UniqueFd ep_, wake_;
  Kind listenerKind_ = Kind::kListener;
  Kind wakeKind_ = Kind::kWake;
  std::vector<char> scratch_;
  std::unordered_map<Page*, std::unique_ptr<Page>> pages_;
  std::unordered_map<Upstream*, std::unique_ptr<Upstream>> servers_;
  std::vector<std::unique_ptr<Page>> deadPages_;
  std::vector<std::unique_ptr<Upstream>> deadServers_;
  std::unordered_map<std::string, std::vector<Upstream*>> idle_;
  std::size_t idleCount_ = 0;
  Clock::time_point lastSweep_;
  std::mutex mu_;
  std::atomic<bool> stopping_{false};
  std::vector<std::pair<int, std::string>> returned_;
};

ForwardLoops::ForwardLoops(Handler& shell, http::Server& workers, std::size_t loops)
    : listenFd_(workers.takeListener()) {
  for (std::size_t i = 0; i < std::max<std::size_t>(loops, 1); ++i)
    loops_.push_back(std::make_unique<Loop>(shell, workers, listenFd_));
}

ForwardLoops::~ForwardLoops() {
  stop();
  loops_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
}

void ForwardLoops::start() {
  for (auto& loop : loops_) threads_.emplace_back([l = loop.get()] { l->run(); });
}

void ForwardLoops::stop() {
  for (auto& loop : loops_) loop->stop();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

}  // namespace orvane::httpshell
