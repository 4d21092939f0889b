/*
 * Tests PrefetchedBody, which wraps a BodySource and reads ahead up to a limit so that it can
 * report a known length, and setBodyFraming, which rewrites the framing headers for a given
 * length. Each prefetch case then reads everything back through the wrapper. This shows that
 * reading ahead neither loses nor reorders bytes, and that a read error from the inner source
 * still arrives after the bytes that came before it.
 */
#include "orvane/http/body_length.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace orvane::http {
namespace {

// Hands out at most `step` bytes a read, then fails after `failAfter` bytes
// (if set), as a stream that breaks mid-way does.
struct SteppedBody final : BodySource {
  std::string data;
  std::size_t step = 1000, pos = 0, failAfter = std::string::npos;
  long read(char* buf, std::size_t size) override {
    if (pos >= failAfter) return -1;
    // n is the smallest of the caller's room, the step, what is left, and what is left before the
    // failure point. With size 777, step 1000 and failAfter 2000, the reads give 777, then 777,
    // then 446, then -1.
    std::size_t n = std::min({size, step, data.size() - pos, failAfter - pos});
    std::memcpy(buf, data.data() + pos, n);
    pos += n;
    return static_cast<long>(n);
  }
};

std::string readAll(BodySource& body, bool& failed) {
  std::string out;
  char buf[777];
  failed = false;
  // A zero return ends the loop as end of body and a negative one as failure. 777 divides neither
  // the 4096 limit nor the 1000 step, so reads straddle both boundaries.
  for (long n; (n = body.read(buf, sizeof buf)) != 0;) {
    if (n < 0) {
      failed = true;
      break;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

TEST(PrefetchedBody, LengthWithinTheLimitAndTheSameBytesAfter) {
  constexpr std::size_t kLimit = 4096;
  struct Case {
    std::size_t size;
    long long length;  // what prefetch() tells
  } cases[] = {{0, 0}, {1, 1}, {4095, 4095}, {kLimit, kLimit}, {kLimit + 1, -1}, {100000, -1}};
  for (const auto& c : cases) {
    SteppedBody inner;
    for (std::size_t i = 0; i < c.size; ++i) inner.data.push_back(static_cast<char>('a' + i % 23));
    PrefetchedBody body(inner);
    EXPECT_EQ(body.prefetch(kLimit), c.length) << c.size;
    bool failed;
    EXPECT_EQ(readAll(body, failed), inner.data) << c.size;
    EXPECT_FALSE(failed) << c.size;
  }
}

TEST(PrefetchedBody, ReadErrorsReachTheReaderAfterTheBytesBeforeThem) {
  // 0 fails before any byte, 2000 inside the 4096 prefetch window, and 5000 after it. Each
  // prefetch gives -1, yet the reader still gets exactly the first failAfter bytes before the
  // error.
  for (std::size_t failAfter : {0u, 2000u, 5000u}) {
    SteppedBody inner;
    inner.data = std::string(10000, 'x');
    inner.failAfter = failAfter;
    PrefetchedBody body(inner);
    EXPECT_EQ(body.prefetch(4096), -1) << failAfter;
    bool failed;
    std::string got = readAll(body, failed);
    EXPECT_TRUE(failed) << failAfter;
    EXPECT_EQ(got, inner.data.substr(0, failAfter)) << failAfter;
  }
}

TEST(PrefetchedBody, FramingHeadersAreReplaced) {
  Headers headers{{"Content-Type", "text/plain"}, {"transfer-encoding", "chunked"}, {"Content-Length", "99"}};
  // A known length removes both framing fields, including the lower-case transfer-encoding, and
  // leaves one Content-Length. A later -1 swaps in Transfer-Encoding: chunked instead.
  setBodyFraming(headers, 12);
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(*findHeader(headers, "Content-Length"), "12");
  EXPECT_EQ(findHeader(headers, "Transfer-Encoding"), nullptr);
  setBodyFraming(headers, -1);
  EXPECT_EQ(*findHeader(headers, "Transfer-Encoding"), "chunked");
  EXPECT_EQ(findHeader(headers, "Content-Length"), nullptr);
}

}  // namespace
}  // namespace orvane::http
