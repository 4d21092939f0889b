#include "scheme_handler.h"

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "main_loop.h"
#include "orvane/http/body_length.h"
#include "orvane/http/text.h"
#include "request_gate.h"
#include "shell.h"
#include "shell_rules.h"

namespace orvane::shell {
namespace {

// Size of the socket buffer between the handler's writes and WebKit's reads.
// A writer blocks once this much is waiting, so a large body never piles up in
// the shell however slowly the page reads it.
constexpr int kStreamBuffer = 256 * 1024;

class GioBody final : public http::BodySource {
 public:
  explicit GioBody(GRef<GInputStream> stream) : stream_(std::move(stream)) {}
  long read(char* buf, std::size_t size) override {
    if (!stream_) return 0;
    GError* error = nullptr;
    gssize n = g_input_stream_read(stream_.get(), buf, size, nullptr, &error);
    if (n < 0) {
      g_clear_error(&error);
      return -1;
    }
    return static_cast<long>(n);
  }

 private:
  GRef<GInputStream> stream_;
};

void finishResponse(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size, int status,
                    const http::Headers& headers) {
  auto response = GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream, size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  SoupMessageHeaders* soup = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& header : headers) {
    soup_message_headers_append(soup, header.name.c_str(), header.value.c_str());
    // WebKit only exposes the type to fetch() when it is a header too; it also
    // needs it as the response's MIME type to render documents.
    if (http::equalsIgnoreCase(header.name, "Content-Type"))
      webkit_uri_scheme_response_set_content_type(response.get(), header.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), soup);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void failRequest(WebKitURISchemeRequest* request, const char* text) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, text));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// A short plain-text answer of the window itself (main thread).
void answerText(WebKitURISchemeRequest* request, int status, std::string_view text) {
  std::string body = std::string(text) + "\n";
  auto stream = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_data(
      g_memdup2(body.data(), body.size()), static_cast<gssize>(body.size()), g_free));
  finishResponse(request, stream.get(), static_cast<gint64>(body.size()), status,
                 {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}});
}

// An empty answer of the window itself (main thread).
void answerNoContent(WebKitURISchemeRequest* request) {
  auto stream = GRef<GInputStream>::adopt(g_memory_input_stream_new());
  finishResponse(request, stream.get(), 0, 204, {});
}

// Streams one response: status and headers go to WebKit on the main thread;
// the body goes through a local socket whose read end WebKit consumes.
class SchemeWriter final : public http::ResponseWriter {
 public:
  SchemeWriter(GRef<WebKitURISchemeRequest> request, bool sandbox, rules::PageAborts::Flag aborted)
      : request_(std::move(request)), aborted_(std::move(aborted)), sandbox_(sandbox) {}
  ~SchemeWriter() override {
    fd_.reset();
    if (!started_)
      invokeOnMain([request = std::move(request_)] { failRequest(request.get(), "the host gave no answer"); });
  }
  SchemeWriter(const SchemeWriter&) = delete;
  SchemeWriter& operator=(const SchemeWriter&) = delete;

  void start(int status, const http::Headers& headers) override {
    if (started_ || gone_) return;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      gone_ = true;  // the destructor reports the failure
      return;
    }
    started_ = true;
    UniqueFd readEnd(pair[0]);
    fd_ = UniqueFd(pair[1]);
    int size = kStreamBuffer;
    setsockopt(fd_.get(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(readEnd.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    auto stream = GRef<GInputStream>::adopt(g_unix_input_stream_new(readEnd.release(), TRUE));
    http::Headers all = headers;
    if (sandbox_) all.push_back({"Content-Security-Policy", std::string(rules::kSandboxPolicy)});
    invokeOnMain([request = std::move(request_), stream = std::move(stream), status, all = std::move(all)] {
      finishResponse(request.get(), stream.get(), -1, status, all);
    });
  }

  bool write(const char* data, std::size_t size) override {
    if (!started_ || abortedByPage() || fd_.get() < 0) return false;
    while (size > 0) {
      ssize_t n = send(fd_.get(), data, size, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        gone_ = true;  // WebKit closed the stream: the page stopped reading
        return false;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  void finish() override { fd_.reset(); }

  // The page's script says when the page aborts the request, also before the
  // answer has begun; WebKit closes its end when the page leaves (and mostly,
  // not always, when it aborts).
  bool peerGone() override {
    if (abortedByPage()) return true;
    if (!started_ || fd_.get() < 0) return false;
    pollfd p{fd_.get(), POLLOUT, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) gone_ = true;
    return gone_;
  }

 private:
  bool abortedByPage() {
    if (!gone_ && aborted_ && aborted_->load()) gone_ = true;
    return gone_;
  }

  GRef<WebKitURISchemeRequest> request_;
  rules::PageAborts::Flag aborted_;
  UniqueFd fd_;
  bool sandbox_ = false;
  bool started_ = false;
  bool gone_ = false;
};

struct CollectHeaders {
  static void add(const char* name, const char* value, gpointer data) {
    static_cast<http::Headers*>(data)->push_back({name, value});
  }
};

void serveSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto parsed = consoleRequest(uri, webkit_uri_scheme_request_get_http_method(request),
                               webkit_uri_scheme_request_get_http_headers(request));
  if (!parsed) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown origin"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  http::Request req = std::move(*parsed);
  if (auto id = rules::abortNoticeId(req, shell.requestKey)) {
    shell.aborts.abort(*id);
    return answerNoContent(request);
  }
  // Decided before the body is touched: asking WebKit for a body that refers
  // to a Blob or File ends the process.
  rules::GateDecision gate =
      rules::gateConsoleRequest(req, shell.requestKey, [&] { return shell.tickets.take(uri ? uri : "", req.method); });
  if (!gate.forward) return answerText(request, gate.status, gate.text);
  rules::stripRequestKey(req.headers);
  std::optional<std::string> id = rules::takeRequestId(req.headers);
  rules::PageAborts::Flag aborted = id ? shell.aborts.watch(*id) : nullptr;
  if (!aborted) id.reset();
  GRef<GInputStream> body;
  if (gate.readBody) body = GRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  http::Handler* handler = shell.config->handler;
  bool queued =
      postWork(shell.requests, [handler, sandbox = gate.sandbox, owned = GRef<WebKitURISchemeRequest>::retain(request),
                                body = std::move(body), req = std::move(req), aborts = &shell.aborts, id,
                                aborted = std::move(aborted)]() mutable {
        bool hasBody = static_cast<bool>(body);
        GioBody source(std::move(body));
        // WebKit hands over the body as a bare stream; its length is learned
        // by reading ahead, so that it goes on with Content-Length.
        http::PrefetchedBody framed(source);
        if (hasBody) http::setBodyFraming(req.headers, framed.prefetch(rules::kKnownLengthLimit));
        SchemeWriter writer(std::move(owned), sandbox, std::move(aborted));
        handler->serve(req, framed, writer);
        writer.finish();
        if (id) aborts->release(*id);
      });
  if (!queued) {
    if (id) shell.aborts.release(*id);
    failRequest(request, "the window is closing");
  }
}

}  // namespace

std::optional<http::Request> consoleRequest(const char* uri, const char* method, SoupMessageHeaders* headers) {
  auto target = rules::consoleTarget(uri ? uri : "");
  if (!target) return std::nullopt;
  http::Request req;
  req.method = method && *method ? method : "GET";
  req.target = std::move(*target);
  if (headers) soup_message_headers_foreach(headers, CollectHeaders::add, &req.headers);
  if (!http::findHeader(req.headers, "Host")) req.headers.push_back({"Host", std::string(rules::kConsoleHost)});
  return req;
}

void registerConsoleScheme(Shell& shell, WebKitWebContext* context) {
  const std::string scheme(rules::kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serveSchemeRequest, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace orvane::shell
