// Bytes from a page into the request-head parser, whole and in growing pieces
// (the piece size taken from the first byte): a complete head must be the
// same either way, lie within the bytes and the limits, and state one framing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "orvane/http/request_head.h"

using orvane::http::RequestHead;
using orvane::http::RequestHeadParser;
using Result = RequestHeadParser::Result;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t step = data[0] % 16 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  RequestHeadParser whole;
  RequestHead wholeHead;
  Result expected = whole.parse(bytes, wholeHead);

  RequestHeadParser pieces;
  RequestHead head;
  Result got = Result::kIncomplete;
  for (std::size_t have = 0; got == Result::kIncomplete && have < bytes.size();) {
    have = std::min(have + step, bytes.size());
    got = pieces.parse(bytes.substr(0, have), head);
  }
  if (expected == Result::kRefused && whole.status() != 0 && whole.status() != 400 && whole.status() != 431 &&
      whole.status() != 505)
    std::abort();
  // A head over the limits may be refused at an earlier piece.
  if ((got == Result::kComplete) != (expected == Result::kComplete)) {
    if (got != Result::kRefused || (pieces.status() != 431 && pieces.status() != 0)) std::abort();
    return 0;
  }
  if (expected != Result::kComplete) return 0;
  if (whole.headBytes() != pieces.headBytes() || whole.headBytes() > bytes.size() ||
      head.request.method != wholeHead.request.method || head.request.target != wholeHead.request.target ||
      head.request.headers.size() != wholeHead.request.headers.size() ||
      head.contentLength != wholeHead.contentLength || head.chunked != wholeHead.chunked ||
      head.keepAlive != wholeHead.keepAlive)
    std::abort();
  if (head.request.headers.size() > orvane::http::kMaxRequestHeaderFields || head.request.method.empty() ||
      head.request.target.empty() || (head.chunked && head.contentLength != -1) || (!head.http11 && head.keepAlive))
    std::abort();
  return 0;
}
