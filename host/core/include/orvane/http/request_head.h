#pragma once
// The head of an HTTP/1.x request read from the bytes received so far, with
// the loopback server's limits and answers (and a request line without a
// method refused as well): the request line and header fields, how the body
// is framed and whether the connection may stay open.
// No I/O; the caller keeps the bytes and calls parse() again as more arrive.
#include <cstddef>
#include <string_view>

#include "orvane/http/handler.h"

namespace orvane::http {

// The most bytes the request line, and the header fields together, may take.
inline constexpr std::size_t kMaxRequestHeadBytes = 64 * 1024;
// The most header fields a request may carry.
inline constexpr std::size_t kMaxRequestHeaderFields = 200;

struct RequestHead {
  Request request;
  bool http11 = true;
  bool keepAlive = true;         // HTTP/1.1 without "Connection: close"
  bool chunked = false;          // the body is chunked
  long long contentLength = -1;  // the stated length; -1 when none (or chunked)
  bool expectContinue = false;   // HTTP/1.1 with "Expect: 100-continue"
};

// The pieces of a head, shared with the server that reads lines from a
// blocking socket. Each returns 0, or the status to refuse the request with.
// The request line: method, target and version (400, 505).
int parseRequestLine(std::string_view line, RequestHead& head);
// One header field line, added to the request's fields; `total` counts the
// field bytes so far (400, 431).
int addHeaderField(std::string_view line, std::size_t& total, RequestHead& head);
// How the body is framed and whether the connection may stay open, from the
// fields (400).
int frameBody(RequestHead& head);

class RequestHeadParser {
 public:
  enum class Result { kIncomplete, kComplete, kRefused };

  // `received` holds the bytes read since the head began (empty lines before
  // the request line allowed), the same bytes each call, grown at the end. On
  // kComplete `head` is filled and headBytes() is where the body starts; on
  // kRefused status() is the answer the server gives before closing (400,
  // 431 or 505), or 0 for a request line over the limit: closed without one.
  Result parse(std::string_view received, RequestHead& head);
  std::size_t headBytes() const { return headBytes_; }
  int status() const { return status_; }

 private:
  Result refuse(int status) {
    status_ = status;
    return Result::kRefused;
  }

  std::size_t scanned_ = 0;  // bytes already searched for the head's end
  std::size_t headBytes_ = 0;
  int status_ = 0;
};

}  // namespace orvane::http
