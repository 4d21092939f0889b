#pragma once
// The length of a request body that arrives without one (the window's request
// bodies come as a bare stream): the body is read ahead up to a limit, so a
// forwarded request can say Content-Length, as servers and their proxies
// expect, instead of going out chunked. Only bodies longer than the limit
// still go out chunked; the read-ahead is all the memory this holds.
#include <cstddef>
#include <string>

#include "orvane/http/handler.h"

namespace orvane::http {

class PrefetchedBody final : public BodySource {
 public:
  explicit PrefetchedBody(BodySource& inner) : inner_(inner) {}
  PrefetchedBody(const PrefetchedBody&) = delete;
  PrefetchedBody& operator=(const PrefetchedBody&) = delete;

  // Reads ahead until the body ends or `limit` bytes are held. Returns the
  // body's whole length when it ended within the limit, else -1 (longer, or
  // the body could not be read: the failure then comes from read()). Called
  // once, before the first read().
  long long prefetch(std::size_t limit);
  // The bytes read ahead, then the rest of the body.
  long read(char* buf, std::size_t size) override;

 private:
  BodySource& inner_;
  std::string ahead_;
  std::size_t pos_ = 0;
  bool failed_ = false;  // the read-ahead hit a read error
};

// Replaces the framing headers of a request whose body has `length` bytes
// (-1: unknown, so chunked).
void setBodyFraming(Headers& headers, long long length);

}  // namespace orvane::http
