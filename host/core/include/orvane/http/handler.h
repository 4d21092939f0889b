#pragma once
// The seam between a shell (WebKitGTK window, loopback HTTP server, ...) and the
// host core: one request in, one streamed response out. A shell calls
// Handler::serve on a thread of its own, several requests at a time.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace orvane::http {

struct Header {
  std::string name;
  std::string value;
};
using Headers = std::vector<Header>;

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string target;  // raw path and optional "?query" as the page sent it
  Headers headers;     // as received, including Host
};

// Pull source of the request body. read() blocks until data is there.
class BodySource {
 public:
  virtual ~BodySource() = default;
  // Returns the number of bytes placed in buf (0 < n <= size), 0 at the end of
  // the body, or -1 when the body could not be read (client gone).
  virtual long read(char* buf, std::size_t size) = 0;
};

// Sink of one response. start() is called exactly once before any write();
// finish() ends the body. write() may block to apply back-pressure and
// returns false when the peer has gone away (the handler should stop).
// A handler that returns after start() without calling finish() leaves the body
// incomplete: the shell then ends the response abnormally (for HTTP it closes
// the connection instead of ending the body), so the page sees a failed read
// rather than a short body that looks complete.
class ResponseWriter {
 public:
  virtual ~ResponseWriter() = default;
  virtual void start(int status, const Headers& headers) = 0;
  virtual bool write(const char* data, std::size_t size) = 0;
  virtual void finish() = 0;
  // True when the reader has gone away (it closed its end) although no write
  // has failed yet: a handler waiting for more to send (a long poll, an event
  // stream whose server is quiet) asks this to stop without waiting for the
  // next write. Must be cheap and never block.
  virtual bool peerGone() { return false; }
};

class Handler {
 public:
  virtual ~Handler() = default;
  virtual void serve(const Request& request, BodySource& body, ResponseWriter& out) = 0;
};

// Case-insensitive header lookup; returns nullptr when absent.
const std::string* findHeader(const Headers& headers, const std::string& name);

}  // namespace orvane::http
