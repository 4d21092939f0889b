// orvane-host-http's /api/ forwarding end to end, on the workers alone and
// with the event loops: streaming, back-pressure, pages that leave, kept
// connections the server closed, and answers a server may send.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "support.h"

namespace orvane {
namespace {

// These are the forward loop counts each test runs with: "0" leaves forwarding to the workers, as
// the check on "0" further down shows, and "2" gives it to event loops.
constexpr const char* kForwardings[] = {"0", "2"};

// A client socket to 127.0.0.1:port; closed by its destructor.
struct RawClient {
  int fd = -1;
  explicit RawClient(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // A failed connect aborts the test binary at once, since no check can go on without the
    // client.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
  }
  ~RawClient() { close(); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE in the test process. The
  // result is not checked, so a lost send shows only in what is read afterwards.
  void send(const std::string& text) const { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
  // Reads until `want` bytes came, the connection ends or 5 s pass.
  std::string read(std::size_t want) const {
    std::string got;
    char buf[65536];
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < want && std::chrono::steady_clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      // Polling in 100 ms steps lets the 5 s deadline be checked even while nothing arrives.
      if (::poll(&p, 1, 100) <= 0) continue;
      // No more is asked for than is still wanted, so bytes past want stay in the socket for a
      // later read; after 1000 of 1024, it asks for 24. A zero or negative recv, as on a closed
      // connection, ends the read.
      ssize_t n = ::recv(fd, buf, std::min(sizeof buf, want - got.size()), 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
};

// The port is the text after the last colon of the origin, so an origin ending in :49152 gives
// 49152.
int portOf(const HostProcess& p) { return std::stoi(p.origin.substr(p.origin.rfind(':') + 1)); }

// Reads the VmRSS line of /proc/<pid>/status, the resident memory in KiB. It gives -1 when no such
// line is found, as when the process is gone.
long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

template <class Fn>
bool waitFor(Fn done, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Answers the first request on each connection ("answer N", N counting the
// connections) and keeps it open; a second request on the same connection
// finds it closed without a byte, as when the server dropped a kept
// connection just as the request came.
class StaleUpstream {
 public:
  // Binding to port 0 lets the system choose a free port, which getsockname then reads back.
  StaleUpstream() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0)
      std::abort();
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Connections are numbered from 1 in accept order, so each answer names the connection that
    // served it. Each connection gets its own thread, recorded under mu_ for the destructor.
    acceptor_ = std::thread([this] {
      for (int n = 1;; ++n) {
        int c = ::accept(listenFd_, nullptr, nullptr);
        if (c < 0) return;
        std::lock_guard lock(mu_);
        connections_.push_back(c);
        threads_.emplace_back([this, c, n] { serve(c, n); });
      }
    });
  }
  // On Linux, shutting down the listener makes the blocked accept fail so the acceptor returns.
  // Shutting down each connection then ends any recv its thread waits in, so the joins finish. The
  // descriptors are closed only after every join, so no thread uses a closed one.
  ~StaleUpstream() {
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    std::lock_guard lock(mu_);
    for (int c : connections_) ::shutdown(c, SHUT_RDWR);
    for (auto& t : threads_) t.join();
    for (int c : connections_) ::close(c);
    ::close(listenFd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int dropped() const { return dropped_.load(); }

 private:
  // Reads one request head and its Content-Length body; false at the end.
  static bool readRequest(int c) {
    std::string in;
    char buf[4096];
    while (in.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return false;
      in.append(buf, static_cast<std::size_t>(n));
    }
    auto cl = in.find("Content-Length: ");
    // For example, Content-Length: 7 with 3 body bytes already read after the head leaves 4 to
    // read.
    std::size_t body = cl == std::string::npos ? 0 : std::stoul(in.substr(cl + 16));
    std::size_t have = in.size() - in.find("\r\n\r\n") - 4;
    while (have < body) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return false;
      have += static_cast<std::size_t>(n);
    }
    return true;
  }
  // The first request gets answer n. A second on the same connection is read in full, counted in
  // dropped_, and the connection is shut down without a reply, so the host sees a close with no
  // bytes.
  void serve(int c, int n) {
    if (!readRequest(c)) return;
    std::string body = "answer " + std::to_string(n);
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    if (!readRequest(c)) return;
    ++dropped_;
    ::shutdown(c, SHUT_RDWR);
  }

  int listenFd_ = -1;
  int port_ = 0;
  // Atomic because serve threads increment it while the test reads it through dropped().
  std::atomic<int> dropped_{0};
  std::thread acceptor_;
  std::mutex mu_;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
};

TEST(HostHttpForward, ASlowReaderHoldsTheServerBack) {
  for (const char* loops : kForwardings) {
    SCOPED_TRACE(std::string("forward loops: ") + loops);
    test::Upstream up;
    HostProcess p("127.0.0.1:0", loops);
    ASSERT_EQ(p.call("SetServerBaseURI", {up.url()}).body, R"({"result":null})");
    // The baseline is taken after the host is set up, so held counts only what the stalled answer
    // added.
    long before = residentKiB(p.pid);
    RawClient client(portOf(p));
    // The request names 400000000 bytes, so a host that buffered the answer would go far past the
    // 32 MiB bound checked below.
    client.send("GET /api/bytes/400000000 HTTP/1.1\r\nHost: " + p.authority() + "\r\n\r\n");
    ASSERT_NE(client.read(1024).find("200 OK"), std::string::npos);
    // The page reads nothing for a while: the host keeps a bounded amount.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    long held = residentKiB(p.pid) - before;
    EXPECT_LT(held, 32 * 1024) << "KiB held for a reader that does not read";
    // It reads on: the answer goes on where it stopped.
    EXPECT_EQ(client.read(8 << 20).size(), 8u << 20);
  }
}

// A page that leaves ends the server's exchange at once, before the answer
// began and while a begun answer is quiet.
TEST(HostHttpForward, APageThatLeavesEndsTheServerExchange) {
  for (const char* loops : kForwardings) {
    SCOPED_TRACE(std::string("forward loops: ") + loops);
    test::Upstream up;
    HostProcess p("127.0.0.1:0", loops);
    ASSERT_EQ(p.call("SetServerBaseURI", {up.url()}).body, R"({"result":null})");
    {
      RawClient client(portOf(p));
      client.send("GET /api/silent HTTP/1.1\r\nHost: " + p.authority() + "\r\n\r\n");
      // The client is closed as this block ends, after waitHeld(), so the page leaves while the
      // server exchange is open but no answer has begun.
      up.waitHeld();
    }
    EXPECT_TRUE(waitFor([&] { return up.silentLeft.load(); }, std::chrono::seconds(3))) << "before the answer";
    {
      RawClient client(portOf(p));
      client.send("GET /api/quiet HTTP/1.1\r\nHost: " + p.authority() + "\r\n\r\n");
      EXPECT_NE(client.read(64).find("200"), std::string::npos);
    }
    EXPECT_TRUE(waitFor([&] { return up.quietLeft.load(); }, std::chrono::seconds(3))) << "during the answer";
    up.release();
  }
}

TEST(HostHttpForward, AKeptConnectionTheServerClosedIsTriedOnceMore) {
  // One loop, so that both requests meet the same kept connection.
  for (const char* loops : {"0", "1"}) {
    SCOPED_TRACE(std::string("forward loops: ") + loops);
    StaleUpstream up;
    HostProcess p("127.0.0.1:0", loops);
    ASSERT_EQ(p.call("SetServerBaseURI", {up.url()}).body, R"({"result":null})");
    // The first request opens connection 1 and keeps it. The second meets that kept connection,
    // which the upstream closes without a byte, so the answer comes from a new connection, number
    // 2.
    EXPECT_EQ(test::fetch("GET", p.origin + "/api/a").body, "answer 1");
    auto second = test::fetch("GET", p.origin + "/api/b");
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, "answer 2");
    // A body is sent again only by the loops, which keep it (the transfer
    // library cannot read it from the page twice).
    std::string form = "a=1&b=2";
    auto third = test::fetch("POST", p.origin + "/api/c", {"Content-Type: application/x-www-form-urlencoded"}, &form);
    if (std::string(loops) != "0") {
      EXPECT_EQ(third.status, 200);
      EXPECT_EQ(third.body, "answer 3");
    }
    // Two drops for both loop settings: with "0", the POST still met the closed connection 2, even
    // though its answer is not checked there.
    EXPECT_EQ(up.dropped(), 2) << "both later requests met a closed kept connection first";
  }
}

// What a server may answer, and what the page gets of it.
TEST(HostHttpForward, ServerAnswersAsThePageGetsThem) {
  struct Case {
    const char* name;
    std::string reply;
    long status;
    std::string body;
    bool failed;
    std::string framing;  // the page's Transfer-Encoding
  } cases[] = {
      {"chunked with extensions and trailers",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nX-Sum: 1\r\n\r\n",
       200, "hello world", false, "chunked"},
      {"until the server closes", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nevery byte until the end", 200,
       "every byte until the end", false, "chunked"},
      {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", 201,
       "ok", false, "<absent>"},
      {"no body", "HTTP/1.1 204 No Content\r\n\r\n", 204, "", false, "<absent>"},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n", 502, "server request failed\n", false, "<absent>"},
      {"proxy credentials", "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n", 502,
       "server request failed\n", false, "<absent>"},
      {"closed before the head ended", "HTTP/1.1 200 OK\r\nContent-Le", 502, "server request failed\n", false,
       "<absent>"},
      {"broken chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\n", 200, "hello", true,
       "chunked"},
      {"chunked cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", 200, "hel", true,
       "chunked"},
  };
  // Each case gets a fresh RawUpstream that sends the fixed reply bytes. An answer without a
  // length reaches the page chunked. The 100 interim answer is skipped and the 201 after it passed
  // on. Bytes that are not HTTP, a 407 and a head cut short all become the 502. A broken or
  // cut-short chunk keeps the bytes decoded so far and makes the page's read fail.
  for (const char* loops : kForwardings) {
    SCOPED_TRACE(std::string("forward loops: ") + loops);
    HostProcess p("127.0.0.1:0", loops);
    ASSERT_FALSE(p.origin.empty()) << p.firstLine;
    for (const auto& c : cases) {
      test::RawUpstream raw(c.reply);
      ASSERT_EQ(p.call("SetServerBaseURI", {raw.url()}).body, R"({"result":null})");
      auto r = test::fetch("GET", p.origin + "/api/x", {"Sec-Fetch-Mode: cors", "Sec-Fetch-Dest: empty"});
      EXPECT_EQ(r.status, c.status) << c.name;
      EXPECT_EQ(r.body, c.body) << c.name;
      EXPECT_EQ(r.failed, c.failed) << c.name;
      EXPECT_EQ(r.header("Transfer-Encoding"), c.framing) << c.name;
      EXPECT_EQ(r.header("Connection"), "<absent>") << c.name;
    }
    ASSERT_EQ(p.call("SetServerBaseURI", {"http://127.0.0.1:" + std::to_string(test::closedPort())}).body,
              R"({"result":null})");
    // Nothing listens at closedPort(), so the exchange fails. The 502 sent to this navigation
    // carries the sandbox Content-Security-Policy.
    auto refused = test::fetch("POST", p.origin + "/api/x", {"Sec-Fetch-Mode: navigate"});
    EXPECT_EQ(refused.status, 502);
    EXPECT_EQ(refused.body, "server request failed\n");
    EXPECT_EQ(refused.header("Content-Security-Policy"), "sandbox allow-forms allow-scripts allow-popups");
  }
}

// A server document shown to a navigation lets one form of its own through,
// whichever path showed it.
TEST(HostHttpForward, AServerDocumentLeavesOneTicketForItsForm) {
  for (const char* loops : kForwardings) {
    SCOPED_TRACE(std::string("forward loops: ") + loops);
    HostProcess p("127.0.0.1:0", loops);
    std::vector<std::string> form = {"Origin: null", "Sec-Fetch-Site: cross-site", "Sec-Fetch-Mode: navigate",
                                     "Content-Type: application/x-www-form-urlencoded"};
    std::string fields = "user=a";
    {
      test::RawUpstream page("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 8\r\n\r\n<form/>\n");
      ASSERT_EQ(p.call("SetServerBaseURI", {page.url()}).body, R"({"result":null})");
      // A form POST from a sandboxed document, with Origin null and a cross-site navigation, is
      // refused with 403 until a server document has been shown.
      EXPECT_EQ(test::fetch("POST", p.origin + "/api/v1/sso/next", form, &fields).status, 403) << "before any document";
      // Showing sso/start to a navigation leaves one ticket for its folder, /api/v1/sso/. The
      // document is sandboxed, which is why its later form arrives with Origin null.
      auto shown =
          test::fetch("GET", p.origin + "/api/v1/sso/start", {"Sec-Fetch-Mode: navigate", "Sec-Fetch-Site: none"});
      EXPECT_EQ(shown.status, 200);
      EXPECT_EQ(shown.header("Content-Security-Policy"), "sandbox allow-forms allow-scripts allow-popups");
    }
    // The first upstream is gone once its block ends; the ticket lives in the host, not in any
    // server connection.
    test::RawUpstream next("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    ASSERT_EQ(p.call("SetServerBaseURI", {next.url()}).body, R"({"result":null})");
    // The ticket is bound to the document's folder: /api/v1/other/ does not match, and the ticket
    // stays unused for the next request.
    EXPECT_EQ(test::fetch("POST", p.origin + "/api/v1/other/next", form, &fields).status, 403) << "another folder";
    EXPECT_EQ(test::fetch("POST", p.origin + "/api/v1/sso/next", form, &fields).body, "ok");
    // The first matching POST uses the ticket up, so the same POST again is refused.
    EXPECT_EQ(test::fetch("POST", p.origin + "/api/v1/sso/next", form, &fields).status, 403) << "the ticket is used";
  }
}

// Requests the loops leave to the workers keep their answers, and the
// connection comes back for the next request.
TEST(HostHttpForward, OneConnectionForFilesBridgeAndForwarding) {
  for (const char* loops : kForwardings) {
    SCOPED_TRACE(std::string("forward loops: ") + loops);
    test::Upstream up;
    HostProcess p("127.0.0.1:0", loops);
    ASSERT_EQ(p.call("SetServerBaseURI", {up.url()}).body, R"({"result":null})");
    RawClient client(portOf(p));
    std::string host = "Host: " + p.authority() + "\r\n";
    std::string bridge = R"({"method":"GetServerBaseURI","args":[]})";
    // Pipelined: a file, a forwarded call, the bridge, a chunked upload, a
    // forwarded call with a body.
    client.send("GET /index.html HTTP/1.1\r\n" + host + "\r\n" + "GET /api/v1/echo HTTP/1.1\r\n" + host + "\r\n" +
                "POST /__orvane/bridge HTTP/1.1\r\n" + host + "Origin: " + p.origin +
                "\r\nContent-Length: " + std::to_string(bridge.size()) + "\r\n\r\n" + bridge +
                "POST /api/v1/echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n" +
                "PUT /api/v1/echo HTTP/1.1\r\n" + host + "Content-Length: 4\r\nConnection: close\r\n\r\nwxyz");
    // The final request asks for Connection: close, so the host ends the connection after its
    // answer and an empty read stops the loop. A 5 s quiet spell would stop it too.
    std::string all;
    while (true) {
      std::string more = client.read(1 << 20);
      if (more.empty()) break;
      all += more;
    }
    std::vector<std::string> statuses;
    // Collects the three digits after each HTTP/1.1 status-line prefix, in order of arrival.
    for (auto at = all.find("HTTP/1.1 "); at != std::string::npos; at = all.find("HTTP/1.1 ", at + 1))
      statuses.push_back(all.substr(at + 9, 3));
    EXPECT_EQ(statuses, (std::vector<std::string>{"200", "200", "200", "200", "200"})) << all.substr(0, 2000);
    // These are the echo's reports of body sizes: 3 for the chunked upload after decoding to abc,
    // and 4 for the PUT's wxyz.
    EXPECT_NE(all.find(R"("body_bytes":3)"), std::string::npos);
    EXPECT_NE(all.find(R"("body_bytes":4)"), std::string::npos);
    EXPECT_NE(all.find(R"("method":"PUT")"), std::string::npos);
    // Only the three /api/v1/echo requests reach the upstream; the host answers the file and the
    // bridge call itself.
    EXPECT_EQ(up.requests.load(), 3);
  }
}

}  // namespace
}  // namespace orvane
