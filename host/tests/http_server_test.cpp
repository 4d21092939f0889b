// The loopback HTTP server at the byte level: framing, keep-alive and the
// requests it must refuse.
#include "orvane/http/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support.h"

namespace orvane {
namespace {

// Sends `raw` on a new connection and returns everything read until the
// server closes it (or 2 s pass).
std::string exchange(int port, const std::string& raw) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A 2 s receive timeout ends the read loop when the server keeps the connection open.
  timeval tv{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
  ::send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

int count(const std::string& s, const std::string& what) {
  int n = 0;
  // Searching again from p + 1 also counts overlapping matches.
  for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST(HttpServer, FramingAndRefusals) {
  // Answers "<method> <bytes read>" ; a broken body answers nothing.
  test::LoopbackServer server([](const http::Request& req, http::BodySource& body, http::ResponseWriter& out) {
    long long total = 0;
    char buf[1024];
    long n;
    while ((n = body.read(buf, sizeof buf)) > 0) total += n;
    // A negative read marks a broken body; the handler returns without answering.
    if (n < 0) return;
    std::string text = req.method + " " + std::to_string(total);
    // /stream starts the answer without a Content-Length and leaves the framing to the server.
    if (req.target == "/stream") {
      out.start(200, {});
      if (out.write(text.data(), text.size())) out.finish();
      return;
    }
    out.start(200, {{"Content-Length", std::to_string(text.size())}});
    if (out.write(text.data(), text.size())) out.finish();
  });
  // responses counts occurrences of "HTTP/1.", so an interim 100 Continue counts as one response.
  struct Case {
    const char* name;
    std::string raw;
    std::vector<std::string> expected;  // substrings, in order
    int responses;
    bool endsAfterHead = false;  // nothing may follow the last header block
  } cases[] = {
      {"pipelined keep-alive",
       "GET /a HTTP/1.1\r\nHost: h\r\n\r\nPOST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhelloGET /c "
       "HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n",
       {"HTTP/1.1 200 OK", "GET 0", "POST 5", "Connection: close", "GET 0"},
       3},
      {"chunked request body",
       "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5;x=y\r\nhello\r\n"
       "A\r\n0123456789\r\n0\r\nTrailer: 1\r\n\r\n",
       {"POST 15"},
       1},
      {"chunked answer when no length is given",
       "GET /stream HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n",
       {"Transfer-Encoding: chunked", "5\r\nGET 0\r\n0\r\n\r\n"},
       1},
      {"HTTP/1.0 ends the body by closing",
       "GET /stream HTTP/1.0\r\n\r\n",
       {"HTTP/1.0 200 OK", "Connection: close", "GET 0"},
       1},
      {"HEAD has no body",
       "HEAD / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n",
       {"Content-Length: 6\r\n", "Connection: close\r\n\r\n"},
       1,
       true},
      {"100-continue",
       "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi",
       {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK", "POST 2"},
       2},
      {"length and chunked together",
       "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       {"HTTP/1.1 400"},
       1},
      {"two different lengths",
       "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
       {"HTTP/1.1 400"},
       1},
      {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", {"HTTP/1.1 400"}, 1},
      {"blank before colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", {"HTTP/1.1 400"}, 1},
      {"folded header", "GET / HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n", {"HTTP/1.1 400"}, 1},
      {"unknown version", "GET / HTTP/2.0\r\n\r\n", {"HTTP/1.1 505"}, 1},
      {"no version", "GET /\r\n\r\n", {"HTTP/1.1 400"}, 1},
      {"bad chunk size",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n",
       {"HTTP/1.1 400"},
       1},
      {"header block too large",
       "GET / HTTP/1.1\r\nX-Big: " + std::string(70000, 'a') + "\r\n\r\n",
       {"HTTP/1.1 431"},
       1},
  };
  // In the chunked case, the chunk sizes 5 and hex A add up to the 15 the handler reports, and the
  // extension and trailer are passed over.
  for (const auto& c : cases) {
    std::string got = exchange(server.port(), c.raw);
    std::size_t pos = 0;
    // Each wanted substring is searched for after the end of the previous match, so the order is
    // checked too.
    for (const auto& want : c.expected) {
      auto at = got.find(want, pos);
      EXPECT_NE(at, std::string::npos) << c.name << ": wanted " << want << " in\n" << got;
      if (at != std::string::npos) pos = at + want.size();
    }
    EXPECT_EQ(count(got, "HTTP/1."), c.responses) << c.name << "\n" << got;
    if (c.endsAfterHead) {
      // The answer ends with the blank line after the head, so no body bytes follow, even though
      // Content-Length 6 matches "HEAD 0".
      EXPECT_EQ(got.substr(got.size() - 4), "\r\n\r\n") << c.name;
    }
  }
}

// Like exchange, but keeps the socket open for several requests. The 5 s receive timeout keeps a
// stuck read from hanging the test.
int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
  return fd;
}

// One request on an open connection; the answer's body ("ok"), or "" when
// none came.
std::string askOn(int fd) {
  static const std::string kRequest = "GET / HTTP/1.1\r\nHost: h\r\n\r\n";
  ::send(fd, kRequest.data(), kRequest.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[512];
  // Reads until the head is followed by the body "ok". A close or timeout before that returns "".
  while (got.find("\r\n\r\nok") == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return "";
    got.append(buf, static_cast<std::size_t>(n));
  }
  return "ok";
}

// More connections than workers: requests wait for a worker instead of each
// getting a thread, and connections kept open between requests do not hold
// the workers the others need.
TEST(HttpServer, BoundedWorkersServeManyConnections) {
  // Four workers against 24 connections, each kept open across rounds.
  constexpr std::size_t kWorkers = 4;
  constexpr int kConnections = 24;
  std::atomic<int> running{0}, peak{0};
  test::FnHandler handler;
  handler.fn = [&](const http::Request&, http::BodySource&, http::ResponseWriter& out) {
    int now = ++running;
    // Raises peak to now if now is higher. On failure compare_exchange_weak reloads p, and the
    // loop stops once peak is at least now.
    for (int p = peak.load(); now > p && !peak.compare_exchange_weak(p, now);) {
    }
    // The 20 ms sleep keeps handlers overlapping, so the peak shows how many ran at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --running;
    out.start(200, {{"Content-Length", "2"}});
    if (out.write("ok", 2)) out.finish();
  };
  http::Server server(handler, kWorkers);
  ASSERT_EQ(server.listen("127.0.0.1", 0), "");
  server.start();

  // All at once, each on a connection of its own, each connection kept open
  // for three rounds of requests.
  std::vector<int> fds;
  for (int i = 0; i < kConnections; ++i) fds.push_back(connectTo(server.port()));
  std::atomic<int> answered{0};
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> clients;
    // One thread per connection per round, all sending together.
    for (int fd : fds) clients.emplace_back([&, fd] { answered += askOn(fd) == "ok"; });
    for (auto& t : clients) t.join();
  }
  for (int fd : fds) ::close(fd);
  EXPECT_EQ(answered.load(), 3 * kConnections);
  // No more handlers ran at once than there are workers, and no more worker threads were started.
  EXPECT_LE(peak.load(), static_cast<int>(kWorkers));
  EXPECT_LE(server.workerThreads(), kWorkers);
  // 24 accepted connections for 72 requests: the rounds reused the connections kept open.
  EXPECT_EQ(server.acceptedConnections(), kConnections);
}

}  // namespace
}  // namespace orvane
