// Bytes of a chunked body into the decoder, whole and in pieces (the piece
// size taken from the first byte): a body that ends must end at the same byte
// with the same bytes either way; what is taken never exceeds what was given
// and the decoded body is never longer than its coding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orvane/http/chunked.h"

using orvane::http::ChunkedDecoder;
using Status = ChunkedDecoder::Status;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t step = data[0] % 16 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  ChunkedDecoder whole;
  std::string wholeBody;
  std::size_t wholeUsed = 0;
  Status expected = whole.decode(bytes, wholeBody, wholeUsed);
  if (wholeUsed > bytes.size() || wholeBody.size() > wholeUsed) std::abort();
  if (expected == Status::kMore && wholeUsed != bytes.size()) std::abort();

  ChunkedDecoder pieces;
  std::string body;
  std::size_t used = 0;
  Status got = Status::kMore;
  for (std::size_t at = 0; got == Status::kMore && at < bytes.size();) {
    std::size_t n = std::min(step, bytes.size() - at);
    std::size_t taken = 0;
    got = pieces.decode(bytes.substr(at, n), body, taken);
    if (taken > n) std::abort();
    used += taken;
    at += n;
  }
  // The limits may be met at a different byte; everything else agrees.
  bool limit = expected == Status::kTooLarge || got == Status::kTooLarge;
  if (!limit && got != expected) std::abort();
  if (expected == Status::kDone && (used != wholeUsed || body != wholeBody)) std::abort();
  if (got == Status::kDone && !pieces.done()) std::abort();
  return 0;
}
