// Bytes from an upstream server into the answer-head parser, whole and in
// growing pieces (the piece size taken from the first byte): both ways must
// reach the same result and the same head, a complete head lies within the
// bytes and the limits, and its framing agrees with its length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "orvane/http/response_head.h"

using orvane::http::BodyFraming;
using orvane::http::ResponseHead;
using orvane::http::ResponseHeadParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t step = data[0] % 16 + 1;
  bool headRequest = data[0] & 0x80;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  ResponseHeadParser whole;
  ResponseHead wholeHead;
  auto expected = whole.parse(bytes, headRequest, wholeHead);

  ResponseHeadParser pieces;
  ResponseHead head;
  auto got = ResponseHeadParser::Result::kIncomplete;
  for (std::size_t have = 0; got == ResponseHeadParser::Result::kIncomplete && have < bytes.size();) {
    have = std::min(have + step, bytes.size());
    got = pieces.parse(bytes.substr(0, have), headRequest, head);
  }
  // A faulty head may be refused at an earlier piece for an earlier fault;
  // a complete one must be the same either way.
  if ((got == ResponseHeadParser::Result::kComplete) != (expected == ResponseHeadParser::Result::kComplete))
    std::abort();
  if (expected != ResponseHeadParser::Result::kComplete) return 0;
  if (whole.headBytes() != pieces.headBytes() || head.status != wholeHead.status ||
      head.headers.size() != wholeHead.headers.size() || head.framing != wholeHead.framing ||
      head.contentLength != wholeHead.contentLength || head.keepAlive != wholeHead.keepAlive)
    std::abort();
  if (whole.headBytes() > bytes.size() || whole.headBytes() > orvane::http::kMaxResponseHeadBytes ||
      head.headers.size() > orvane::http::kMaxResponseHeaderFields || head.status < 100 || head.status > 599)
    std::abort();
  long long length = head.contentLength;
  bool lengthFits = head.framing == BodyFraming::kLength ? length >= 0
                    : head.framing == BodyFraming::kNone ? length == 0
                                                         : length == -1;
  if (!lengthFits) std::abort();
  if (head.framing == BodyFraming::kUntilClose && head.keepAlive) std::abort();
  return 0;
}
