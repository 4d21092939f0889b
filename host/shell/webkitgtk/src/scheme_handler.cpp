#include "scheme_handler.h"

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "shell_rules.h"

namespace orvane::shell {
namespace {

// Size of the socket buffer between the handler's writes and WebKit's reads.
// A writer blocks once this much is waiting, so a large body never piles up in
// memory however slowly the page reads it.
constexpr int kStreamBuffer = 256 * 1024;

class GioBody final : public http::BodySource {
 public:
  explicit GioBody(GInputStream* stream) : stream_(stream) {}
  ~GioBody() override {
    if (stream_) g_object_unref(stream_);
  }
  long read(char* buf, std::size_t size) override {
    if (!stream_) return 0;
    GError* error = nullptr;
    gssize n = g_input_stream_read(stream_, buf, size, nullptr, &error);
    if (n < 0) {
      g_clear_error(&error);
      return -1;
    }
    return static_cast<long>(n);
  }

 private:
  GInputStream* stream_;
};

struct FinishJob {
  WebKitURISchemeRequest* request;  // owned reference
  GInputStream* stream;             // owned reference
  int status;
  http::Headers headers;
};

gboolean finishOnMain(gpointer data) {
  auto* job = static_cast<FinishJob*>(data);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(job->stream, -1);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(job->status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& header : job->headers) {
    soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
    // WebKit only exposes the type to fetch() when it is a header too; it also
    // needs it as the response's MIME type to render documents.
    if (g_ascii_strcasecmp(header.name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response, header.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(job->request, response);
  g_object_unref(response);
  g_object_unref(job->stream);
  g_object_unref(job->request);
  delete job;
  return G_SOURCE_REMOVE;
}

struct FailJob {
  WebKitURISchemeRequest* request;
};

gboolean failOnMain(gpointer data) {
  auto* job = static_cast<FailJob*>(data);
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the host gave no answer");
  webkit_uri_scheme_request_finish_error(job->request, error);
  g_error_free(error);
  g_object_unref(job->request);
  delete job;
  return G_SOURCE_REMOVE;
}

// Streams one response: status and headers go to WebKit on the main thread;
// the body goes through a local socket whose read end WebKit consumes.
class SchemeWriter final : public http::ResponseWriter {
 public:
  explicit SchemeWriter(WebKitURISchemeRequest* request) : request_(request) {}
  ~SchemeWriter() override {
    if (fd_ >= 0) close(fd_);
    if (!started_) {
      g_main_context_invoke(nullptr, failOnMain, new FailJob{request_});
    } else {
      g_object_unref(request_);
    }
  }

  void start(int status, const http::Headers& headers) override {
    if (started_) return;
    started_ = true;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      gone_ = true;
      started_ = false;  // the destructor reports the failure
      return;
    }
    int size = kStreamBuffer;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    fd_ = pair[1];
    GInputStream* stream = g_unix_input_stream_new(pair[0], TRUE);
    g_object_ref(request_);
    g_main_context_invoke(nullptr, finishOnMain, new FinishJob{request_, stream, status, headers});
  }

  bool write(const char* data, std::size_t size) override {
    if (!started_ || gone_ || fd_ < 0) return false;
    while (size > 0) {
      ssize_t n = send(fd_, data, size, MSG_NOSIGNAL);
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

  void finish() override {
    if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }

 private:
  WebKitURISchemeRequest* request_;  // owned reference
  int fd_ = -1;
  bool started_ = false;
  bool gone_ = false;
};

struct CollectHeaders {
  static void add(const char* name, const char* value, gpointer data) {
    static_cast<http::Headers*>(data)->push_back({name, value});
  }
};

// WebKit hands over the body without saying how long it is. Forwarding needs
// the framing: the exact length when the stream can tell, else chunked.
void addBodyFraming(GInputStream* body, http::Headers& headers) {
  if (http::findHeader(headers, "Content-Length") || http::findHeader(headers, "Transfer-Encoding")) return;
  if (G_IS_SEEKABLE(body) && g_seekable_can_seek(G_SEEKABLE(body))) {
    GSeekable* seekable = G_SEEKABLE(body);
    goffset start = g_seekable_tell(seekable);
    if (g_seekable_seek(seekable, 0, G_SEEK_END, nullptr, nullptr)) {
      goffset end = g_seekable_tell(seekable);
      if (g_seekable_seek(seekable, start, G_SEEK_SET, nullptr, nullptr) && end >= start) {
        headers.push_back({"Content-Length", std::to_string(end - start)});
        return;
      }
    }
  }
  headers.push_back({"Transfer-Encoding", "chunked"});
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

void serveSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* server = static_cast<SchemeServer*>(data);
  auto parsed = consoleRequest(webkit_uri_scheme_request_get_uri(request),
                               webkit_uri_scheme_request_get_http_method(request),
                               webkit_uri_scheme_request_get_http_headers(request));
  if (!parsed) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown origin");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  http::Request req = std::move(*parsed);
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);  // may be null
  if (body) addBodyFraming(body, req.headers);
  g_object_ref(request);
  http::Handler* handler = server->handler;
  server->workers->spawn([handler, request, body, req = std::move(req)] {
    GioBody source(body);
    SchemeWriter writer(request);
    handler->serve(req, source, writer);
    writer.finish();
  });
}

}  // namespace orvane::shell
