/*
 * Tests ChunkedDecoder, an incremental decoder of HTTP chunked bodies that appends the data to a
 * string and reports how many input bytes it took, along with appendChunk and kLastChunk, which
 * build such bodies. decodeInPieces feeds each input whole and in pieces of 1, 3 and 7 bytes, so
 * every case also checks that the result does not depend on where the input is split. The decoder
 * keeps its state between calls and stops taking bytes at the end of the body. It stays done or
 * failed until reset().
 */
#include "orvane/http/chunked.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::http {
namespace {

using Status = ChunkedDecoder::Status;

struct Decoded {
  Status status;
  std::string body;
  std::size_t used;  // bytes taken over all calls
};

// Feeds `in` in pieces of `step` bytes, as a connection would deliver it.
Decoded decodeInPieces(const std::string& in, std::size_t step) {
  ChunkedDecoder decoder;
  Decoded d{Status::kMore, {}, 0};
  // Feeding stops once the status leaves kMore, so bytes past the end, such as NEXT in the first
  // case, are never offered and the summed used counts only bytes the decoder consumed.
  for (std::size_t at = 0; at < in.size() && d.status == Status::kMore;) {
    std::size_t n = std::min(step, in.size() - at);
    std::size_t used = 0;
    d.status = decoder.decode(std::string_view(in).substr(at, n), d.body, used);
    d.used += used;
    at += n;
  }
  return d;
}

TEST(Chunked, DecodesWholeAndInPieces) {
  const std::string big(0x1234, 'x');
  struct Case {
    const char* name;
    std::string in;
    Status status;
    std::string body;
    std::size_t used;
  } cases[] = {
      {"two chunks", "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\nNEXT", Status::kDone, "abcde", 20},
      {"upper-case hex", "A\r\n0123456789\r\n0\r\n\r\n", Status::kDone, "0123456789", 20},
      {"leading zeros", "0003\r\nabc\r\n0\r\n\r\n", Status::kDone, "abc", 16},
      {"extensions and blanks", "3 ;name=\"v a\"\r\nabc\r\n0;last\r\n\r\n", Status::kDone, "abc", 30},
      {"bare LF line ends", "3\nabc\n0\n\n", Status::kDone, "abc", 9},
      {"trailers dropped", "1\r\na\r\n0\r\nX-Sum: 1\r\nX-B: 2\r\n\r\n", Status::kDone, "a", 29},
      {"empty body", "0\r\n\r\n", Status::kDone, "", 5},
      {"large chunk", "1234\r\n" + big + "\r\n0\r\n\r\n", Status::kDone, big, 6 + big.size() + 7},
      {"not ended yet", "3\r\nabc\r\n0\r\n", Status::kMore, "abc", 11},
      {"data cut short", "5\r\nab", Status::kMore, "ab", 5},
      {"no size", "\r\nabc\r\n", Status::kMalformed, "", 2},
      {"size not hex", "g\r\n", Status::kMalformed, "", 3},
      {"negative size", "-1\r\n", Status::kMalformed, "", 4},
      {"text after size", "3 x\r\nabc\r\n", Status::kMalformed, "", 5},
      {"control character in extension", std::string("3;\x01\r\nabc\r\n"), Status::kMalformed, "", 5},
      {"data longer than size", "3\r\nabcd\r\n", Status::kMalformed, "abc", 7},
      {"CR without LF after data", "3\r\nabc\rX", Status::kMalformed, "abc", 8},
      {"folded trailer", "0\r\nX: 1\r\n 2\r\n\r\n", Status::kMalformed, "", 13},
      {"trailer without colon", "0\r\nnonsense\r\n\r\n", Status::kMalformed, "", 13},
      {"size over 15 digits", "1000000000000000\r\n", Status::kTooLarge, "", 17},
      {"size line over the limit", "1;" + std::string(kMaxChunkLineBytes, 'e') + "\r\n", Status::kTooLarge, "", 0},
      {"trailers over the limit",
       "0\r\n" + std::string(kMaxChunkTrailerBytes / 2, 'a') + ":\r\nb:" + std::string(kMaxChunkTrailerBytes / 2, 'b') +
           "\r\n\r\n",
       Status::kTooLarge, "", 0},
  };
  // Worked count for the first case: 3\r\nabc\r\n is 8 bytes, 2\r\nde\r\n is 7, and 0\r\n\r\n is
  // 5, so used is 20 and NEXT is left over. A malformed input stops used at the byte that showed
  // the fault, e.g. 7 for 3\r\nabcd\r\n, where d stands where the line end belongs.
  for (const auto& c : cases) {
    for (std::size_t step : {c.in.size(), std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
      Decoded d = decodeInPieces(c.in, step);
      EXPECT_EQ(d.status, c.status) << c.name << " in pieces of " << step;
      EXPECT_EQ(d.body, c.body) << c.name << " in pieces of " << step;
      // Where a fault is found depends on the pieces only for the limits.
      if (c.status != Status::kTooLarge) {
        EXPECT_EQ(d.used, c.used) << c.name << " in pieces of " << step;
      }
    }
  }
}

TEST(Chunked, StaysDoneOrFailed) {
  ChunkedDecoder decoder;
  std::string body;
  std::size_t used = 0;
  // Once the last chunk is seen, further input is refused with kDone and used is set to 0, so the
  // bytes of a following message stay with the caller.
  EXPECT_EQ(decoder.decode("0\r\n\r\n", body, used), Status::kDone);
  EXPECT_TRUE(decoder.done());
  EXPECT_EQ(decoder.decode("1\r\na\r\n", body, used), Status::kDone);
  EXPECT_EQ(used, 0u);

  ChunkedDecoder bad;
  // A fault sticks: later valid input gets the same status and error() keeps its message until
  // reset() puts the decoder back at the start of a body.
  EXPECT_EQ(bad.decode("z\r\n", body, used), Status::kMalformed);
  EXPECT_FALSE(bad.error().empty());
  EXPECT_EQ(bad.decode("0\r\n\r\n", body, used), Status::kMalformed);
  bad.reset();
  EXPECT_EQ(bad.decode("0\r\n\r\n", body, used), Status::kDone);
}

TEST(Chunked, EncodedChunksDecodeToTheSameBytes) {
  std::string encoded;
  // Two of the pieces are empty, yet the encoding starts with 1\r\na, so appendChunk writes
  // nothing for an empty piece. A zero-size chunk would otherwise read as the last chunk and end
  // the body early.
  for (std::string_view piece : {"", "a", "hello world", "", "0123456789abcdef0123"}) appendChunk(encoded, piece);
  encoded += kLastChunk;
  EXPECT_EQ(encoded.substr(0, 4), "1\r\na");
  Decoded d = decodeInPieces(encoded, 2);
  EXPECT_EQ(d.status, Status::kDone);
  EXPECT_EQ(d.body, "ahello world0123456789abcdef0123");
  // used equals the whole encoding, so the decoder stops exactly at the end of kLastChunk and
  // leaves nothing unread.
  EXPECT_EQ(d.used, encoded.size());
}

}  // namespace
}  // namespace orvane::http
