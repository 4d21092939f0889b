#pragma once
// The body of a server's answer on its way to the page, without any I/O:
// framed by the server as its head says (none, a length, chunked, until it
// closes), sent to the page as it is or in chunks of its own.
#include <string>
#include <string_view>

#include "orvane/http/chunked.h"
#include "orvane/http/response_head.h"

namespace orvane::httpshell {

class AnswerBody {
 public:
  enum class Status { kMore, kDone, kBroken };

  // `length`: the body's bytes for kLength. `chunkedToPage`: the page gets
  // the body in chunks (and their end).
  AnswerBody(http::BodyFraming framing, long long length, bool chunkedToPage);
  // A body with nothing to wait for (none, or a length of 0) is done at once;
  // its end is in the bytes of start().
  Status start(std::string& page);
  // The server's next bytes; the page's bytes are appended to `page`. After
  // kDone, bytes that came beyond the body make the connection unfit for
  // another request (reusable() false).
  Status take(std::string_view bytes, std::string& page);
  // The server closed its side: the end of a body that lasts until then,
  // else a broken answer.
  Status serverClosed(std::string& page);
  bool reusable() const { return reusable_; }
  Status status() const { return status_; }

 private:
  void emit(std::string_view bytes, std::string& page) const;
  Status end(std::string& page);

  http::BodyFraming framing_;
  long long left_;
  bool chunkedToPage_;
  bool reusable_ = true;
  Status status_ = Status::kMore;
  http::ChunkedDecoder chunks_;
};

}  // namespace orvane::httpshell
