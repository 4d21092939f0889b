#pragma once
// The chunked transfer coding of an HTTP/1.1 body: a decoder that reads the
// bytes received so far and keeps its place between calls, and the pieces of
// an encoder. No I/O.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::http {

// The most bytes a chunk-size line may take (size, extensions, line end).
inline constexpr std::size_t kMaxChunkLineBytes = 1024;
// The most hex digits of a chunk size (more would overflow a 64-bit count).
inline constexpr std::size_t kMaxChunkSizeDigits = 15;
// The most bytes all trailer lines together may take (they are dropped).
inline constexpr std::size_t kMaxChunkTrailerBytes = 64 * 1024;

class ChunkedDecoder {
 public:
  enum class Status { kMore, kDone, kMalformed, kTooLarge };

  // Decodes from `in` (only bytes not given before), appending the body's
  // bytes to `out`; `used` tells how many bytes of `in` were taken. kMore: all
  // of `in` was taken, more is needed. kDone: the last chunk and the trailers
  // ended; bytes after `used` belong to the next message. kMalformed and
  // kTooLarge: error() says why; the decoder stays in that state.
  Status decode(std::string_view in, std::string& out, std::size_t& used);
  bool done() const { return state_ == State::kDone; }
  const std::string& error() const { return error_; }
  void reset() { *this = ChunkedDecoder(); }

 private:
  enum class State { kSizeLine, kData, kDataEnd, kTrailer, kDone, kFailed };
  Status fail(Status s, std::string why);
  Status endSizeLine();

  State state_ = State::kSizeLine;
  std::string line_;                  // the line read so far (size line or trailer line)
  unsigned long long remaining_ = 0;  // data bytes left in the current chunk
  std::size_t trailerBytes_ = 0;
  bool sawCR_ = false;  // after a chunk's data: CR seen, LF expected
  std::string error_;
  Status failed_ = Status::kMalformed;
};

// Appends one chunk holding `data` (nothing for empty data: an empty chunk
// would end the body).
void appendChunk(std::string& out, std::string_view data);
// The last chunk without trailers: the end of a chunked body.
inline constexpr std::string_view kLastChunk = "0\r\n\r\n";

}  // namespace orvane::http
