/*
 * Reads a request body ahead up to a limit so its full length is known before it is passed on.
 * read() then replays the held bytes before reading on from the inner source. setBodyFraming
 * rewrites a header list to use Content-Length when the length is known, otherwise chunked coding.
 */
#include "orvane/http/body_length.h"

#include <algorithm>
#include <cstring>

#include "orvane/http/text.h"

namespace orvane::http {

long long PrefetchedBody::prefetch(std::size_t limit) {
  constexpr std::size_t kStep = 64 * 1024;
  // Reads in steps of at most 64 KiB, with the last step sized to reach the limit exactly; the
  // buffer grows before each read and shrinks back to what arrived.
  while (ahead_.size() < limit) {
    std::size_t have = ahead_.size();
    std::size_t want = std::min(kStep, limit - have);
    ahead_.resize(have + want);
    long n = inner_.read(ahead_.data() + have, want);
    ahead_.resize(have + static_cast<std::size_t>(std::max(n, 0L)));
    // On an error the bytes received so far stay held and -1 is returned; read() replays them
    // first and then reports the error.
    if (n < 0) {
      failed_ = true;
      return -1;
    }
    if (n == 0) return static_cast<long long>(ahead_.size());
  }
  // Exactly `limit` bytes may still be the whole body: one more byte tells.
  char probe;
  long n = inner_.read(&probe, 1);
  if (n == 0) return static_cast<long long>(ahead_.size());
  if (n < 0)
    failed_ = true;
  else
    ahead_.push_back(probe);
  return -1;
}

long PrefetchedBody::read(char* buf, std::size_t size) {
  if (pos_ < ahead_.size()) {
    std::size_t n = std::min(size, ahead_.size() - pos_);
    std::memcpy(buf, ahead_.data() + pos_, n);
    pos_ += n;
    // Once the held bytes are used up their memory is released, and later reads go straight to the
    // inner source.
    if (pos_ == ahead_.size()) {  // the read-ahead is no longer held
      std::string().swap(ahead_);
      pos_ = 0;
    }
    return static_cast<long>(n);
  }
  if (failed_) return -1;
  return inner_.read(buf, size);
}

void setBodyFraming(Headers& headers, long long length) {
  // Both old framing headers are removed first, so exactly one framing header remains.
  std::erase_if(headers, [](const Header& h) {
    return equalsIgnoreCase(h.name, "Content-Length") || equalsIgnoreCase(h.name, "Transfer-Encoding");
  });
  // A negative length means the length is unknown and selects chunked coding.
  if (length >= 0)
    headers.push_back({"Content-Length", std::to_string(length)});
  else
    headers.push_back({"Transfer-Encoding", "chunked"});
}

}  // namespace orvane::http
