/*
 * Test fixtures for the HTTP code. LoopbackServer runs the project's http server on a
 * kernel-chosen loopback port for the object's lifetime, and Upstream builds on it with one
 * handler that picks a canned behaviour from the request path. The hold, silent and quiet paths
 * park their handler thread on mu_ and cv_ until the test calls release(), and waitHeld() lets the
 * test block until hold or silent has been reached. RawUpstream serves a single raw connection
 * with a fixed byte reply and keeps the request head. closedPort yields a port nothing listens on,
 * and fetch is a libcurl client that gathers status, raw headers and body into a ClientReply.
 */
#include "support.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace orvane::test {

// The handler is stored before listen and start so the first request already finds it. Port 0 lets
// the kernel pick a free port, and a non-empty listen result is an error that aborts the test
// process.
LoopbackServer::LoopbackServer(std::function<void(const http::Request&, http::BodySource&, http::ResponseWriter&)> fn) {
  handler_.fn = std::move(fn);
  if (!server_.listen("127.0.0.1", 0).empty()) std::abort();
  server_.start();
}

LoopbackServer::~LoopbackServer() { server_.stop(); }

namespace {

// Sends a complete reply with an exact Content-Length. finish is called only when the body write
// succeeded, so a vanished peer leaves the response unfinished.
void answer(http::ResponseWriter& out, int status, const std::string& type, const std::string& body) {
  out.start(status, {{"Content-Type", type}, {"Content-Length", std::to_string(body.size())}});
  if (out.write(body.data(), body.size())) out.finish();
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

Upstream::Upstream() {
  server_ = std::make_unique<LoopbackServer>([this](const http::Request& req, http::BodySource& body,
                                                    http::ResponseWriter& out) {
    ++requests;
    // The query string is cut off for routing only: "/x/echo?a=1" routes as "/x/echo", while echo
    // still reports the full target.
    std::string path = req.target.substr(0, req.target.find('?'));
    long long bodyBytes = 0;
    char buf[64 * 1024];
    // The upload is drained completely before any route answers, so body_bytes counts the whole
    // body; read returns 0 at its end.
    for (long n; (n = body.read(buf, sizeof buf)) > 0;) bodyBytes += n;
    if (endsWith(path, "/echo")) {
      nlohmann::json headers = nlohmann::json::array();
      for (const auto& h : req.headers) headers.push_back({h.name, h.value});
      nlohmann::json j{{"method", req.method}, {"target", req.target}, {"headers", headers}, {"body_bytes", bodyBytes}};
      answer(out, 200, "application/json", j.dump());
    } else if (auto p = path.find("/status/"); p != std::string::npos) {
      // 8 is the length of "/status/", so "/api/status/503" answers with status 503.
      int status = std::stoi(path.substr(p + 8));
      answer(out, status, "text/plain", "status " + std::to_string(status));
    } else if (auto b = path.find("/bytes/"); b != std::string::npos) {
      long long n = std::stoll(path.substr(b + 7));
      out.start(200, {{"Content-Type", "application/octet-stream"}});
      long long sent = 0;
      while (sent < n) {
        // Chunks are at most the 64 KiB buffer, so n = 100000 goes out as 65536 then 34464 bytes.
        std::size_t k = static_cast<std::size_t>(std::min<long long>(sizeof buf, n - sent));
        // Each byte is a letter chosen by its absolute offset, so offset 27 is 'b' in whatever
        // chunk it falls, and the client can check order across chunk boundaries.
        for (std::size_t i = 0; i < k; ++i) buf[i] = static_cast<char>('a' + (sent + i) % 26);
        // A failed write means the client left, so the response is abandoned without finish.
        if (!out.write(buf, k)) return;
        sent += static_cast<long long>(k);
      }
      out.finish();
    } else if (endsWith(path, "/quiet")) {
      out.start(200, {{"Content-Type", "text/event-stream"}});
      if (!out.write("data: first\n\n", 13)) return;
      std::unique_lock lock(mu_);
      while (!released_ && !out.peerGone()) cv_.wait_for(lock, std::chrono::milliseconds(20));
      if (!released_) {
        // quietLeft records that the client went away while the stream was held open; the handler
        // then ends without the last event.
        quietLeft = true;
        return;
      }
      lock.unlock();
      if (out.write("data: last\n\n", 12)) out.finish();
    } else if (endsWith(path, "/silent")) {
      std::unique_lock lock(mu_);
      // Setting held_ and notifying wakes waitHeld before any reply byte is sent.
      held_ = true;
      cv_.notify_all();
      while (!released_ && !out.peerGone()) cv_.wait_for(lock, std::chrono::milliseconds(20));
      if (!released_) {
        silentLeft = true;
        return;
      }
      lock.unlock();
      answer(out, 200, "text/plain", "held reply");
    } else if (endsWith(path, "/hold")) {
      std::unique_lock lock(mu_);
      held_ = true;
      cv_.notify_all();
      // Unlike silent, this wait ignores the peer, so only release() ends it.
      cv_.wait(lock, [this] { return released_; });
      lock.unlock();
      answer(out, 200, "text/plain", "held reply");
    } else {
      answer(out, 404, "text/plain", "no such test path");
    }
  });
}

// released_ is never reset, so after one call every waiting handler proceeds and later hold,
// silent or quiet requests reply at once.
void Upstream::release() {
  std::lock_guard lock(mu_);
  released_ = true;
  cv_.notify_all();
}

void Upstream::waitHeld() {
  std::unique_lock lock(mu_);
  // held_ also stays true, so later calls return at once.
  cv_.wait(lock, [this] { return held_; });
}

// Binds loopback port 0, reads back the chosen port, and starts a thread that accepts exactly one
// connection. That thread reads until the blank line ending the head or until the peer closes,
// then sends reply_ as raw bytes and closes.
RawUpstream::RawUpstream(std::string reply) : reply_(std::move(reply)) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0) std::abort();
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] {
    int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    char buf[4096];
    while (head_.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      // head_ can hold bytes past the blank line when they arrive in the same recv.
      head_.append(buf, static_cast<std::size_t>(n));
    }
    ::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    ::shutdown(c, SHUT_RDWR);
    ::close(c);
  });
}

RawUpstream::~RawUpstream() {
  ::shutdown(fd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(fd_);
}

std::string RawUpstream::requestHead() {
  // Joining first makes head_ complete and no longer written by the thread; this blocks until the
  // one connection has been served.
  if (thread_.joinable()) thread_.join();
  return head_;
}

// Asks the kernel for a free loopback port by binding port 0 and reading it back. The port may
// later be handed to another socket.
int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);  // bound, never listening: connections are refused
  return ntohs(addr.sin_port);
}

// headers holds the raw CRLF-separated lines curl saw, status line included. A name matches
// case-insensitively only when the colon sits right after it, so "content-type" finds
// "Content-Type: text/plain" but not "Content-Type-X: 1". Leading spaces are cut from the value,
// the first match wins, and "<absent>" marks no match.
std::string ClientReply::header(const std::string& name) const {
  std::size_t pos = 0;
  while (pos < headers.size()) {
    auto end = headers.find("\r\n", pos);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(pos, end - pos);
    auto colon = line.find(':');
    if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
      auto v = line.substr(colon + 1);
      return v.substr(v.find_first_not_of(' ') == std::string::npos ? v.size() : v.find_first_not_of(' '));
    }
    pos = end + 2;
  }
  return "<absent>";
}

namespace {

size_t collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

struct Upload {
  const std::string* data;
  std::size_t pos = 0;
};

// Copies as much of the remaining body as curl's buffer holds; returning 0 once pos reaches the
// end marks the end of the upload.
size_t upload(char* buf, size_t size, size_t n, void* self) {
  auto* u = static_cast<Upload*>(self);
  std::size_t k = std::min(size * n, u->data->size() - u->pos);
  std::memcpy(buf, u->data->data() + u->pos, k);
  u->pos += k;
  return k;
}

}  // namespace

ClientReply fetch(const std::string& method, const std::string& url, const std::vector<std::string>& headers,
                  const std::string* body, bool chunked) {
  ClientReply reply;
  CURL* h = curl_easy_init();
  curl_slist* list = nullptr;
  for (const auto& line : headers) list = curl_slist_append(list, line.c_str());
  // An empty Expect header stops curl from waiting for a 100-continue answer before sending the
  // body.
  list = curl_slist_append(list, "Expect:");
  if (chunked) list = curl_slist_append(list, "Transfer-Encoding: chunked");
  Upload up{body};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
  // NOSIGNAL keeps curl from using signals, PATH_AS_IS sends dot segments as written, and an empty
  // proxy setting ignores proxy variables in the environment.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &collect);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &reply.headers);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
  if (body) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &upload);
    curl_easy_setopt(h, CURLOPT_READDATA, &up);
    // A size of -1 means unknown, so with chunked the body is streamed without a Content-Length.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, chunked ? curl_off_t{-1} : static_cast<curl_off_t>(body->size()));
  }
  // With a body curl uses POST. Any method other than GET, POST and HEAD replaces the verb on the
  // wire while keeping the body.
  if (method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (method != "GET" && method != "POST") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  // failed reflects transport errors only; curl reports response code 0 when no response arrived.
  reply.failed = curl_easy_perform(h) != CURLE_OK;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(h);
  return reply;
}

}  // namespace orvane::test
