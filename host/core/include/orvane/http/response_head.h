#pragma once
// The head of an HTTP/1.x answer from an upstream server, read from the bytes
// received so far: status, header fields in order, how the body is framed and
// whether the connection may carry another request. No I/O; the caller keeps
// the bytes and calls parse() again as more arrive.
#include <cstddef>
#include <string>
#include <string_view>

#include "orvane/http/handler.h"

namespace orvane::http {

// The most bytes a head may take, status line and empty line included. A
// server that sends more is treated as faulty (the page gets the proxy's 502).
inline constexpr std::size_t kMaxResponseHeadBytes = 64 * 1024;
// The most header fields a head may carry.
inline constexpr std::size_t kMaxResponseHeaderFields = 200;

enum class BodyFraming {
  kNone,       // no body: HEAD, 1xx, 204, 304
  kLength,     // contentLength bytes
  kChunked,    // chunked transfer coding, up to the last chunk and trailers
  kUntilClose  // everything until the server closes the connection
};

struct ResponseHead {
  int minorVersion = 1;  // HTTP/1.minorVersion
  int status = 0;
  std::string reason;
  Headers headers;  // as received, in order, values without surrounding blanks
  BodyFraming framing = BodyFraming::kNone;
  long long contentLength = -1;  // body bytes: kLength's count, 0 for kNone, else -1
  bool keepAlive = false;        // the connection may be reused after this answer
  // A 1xx other than 101: another head follows on the same connection.
  bool interim() const { return status >= 100 && status < 200 && status != 101; }
};

class ResponseHeadParser {
 public:
  enum class Result { kIncomplete, kComplete, kTooLarge, kMalformed };

  // `received` holds the bytes read from the connection since the head began
  // (the same bytes each call, grown at the end). On kComplete `head` is
  // filled and headBytes() is where the body starts; on kMalformed and
  // kTooLarge error() says why. `headRequest`: the request was HEAD, so no
  // body follows whatever the head says.
  Result parse(std::string_view received, bool headRequest, ResponseHead& head);
  std::size_t headBytes() const { return headBytes_; }
  const std::string& error() const { return error_; }
  // Ready for the next answer on the same connection.
  void reset() { *this = ResponseHeadParser(); }

 private:
  Result fail(Result r, std::string why);

  std::size_t scanned_ = 0;  // bytes already searched for the head's end
  std::size_t headBytes_ = 0;
  std::string error_;
};

}  // namespace orvane::http
