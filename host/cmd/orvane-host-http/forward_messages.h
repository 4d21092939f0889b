#pragma once
// The heads the event-driven forwarding writes (forward_loop.h), without any
// I/O: the request to the server and the answer to the page, as the workers'
// path (libcurl and the server's writer) gives them.
#include <string>
#include <string_view>

#include "orvane/http/handler.h"
#include "orvane/http/response_head.h"

namespace orvane::httpshell {

// The request head for the server: `target` (path and query there), the
// page's end-to-end fields as they came, Host when the page sent none
// (`server`), and the body's framing: `contentLength` when stated (-1: none),
// else Content-Length: 0 for POST, PUT and PATCH.
std::string serverRequestHead(const http::Request& request, std::string_view target, long long contentLength,
                              std::string_view server);

struct PageAnswerHead {
  std::string bytes;
  bool chunked = false;     // the body goes to the page in chunks of its own
  bool closeAfter = false;  // the page's connection ends with this answer
};

// The answer head for the page: its HTTP version, this server's reason
// phrase, the server's end-to-end fields (the first valid Content-Length
// only), the sandbox policy when `sandbox`; a body without a length goes
// chunked to an HTTP/1.1 page and until the connection closes to an
// HTTP/1.0 one.
PageAnswerHead pageAnswerHead(const http::ResponseHead& answer, bool http11, bool keepAlive, bool sandbox);

// The proxy's own 502 when the server gave no answer.
std::string failedAnswer(bool http11, bool sandbox, bool closeAfter);

}  // namespace orvane::httpshell
