/*
 * Checks ResponseHeadParser on upstream answer heads: the body framing, length and connection
 * reuse it derives, and the status, reason and fields it keeps as received. It also covers the
 * heads it refuses, its size and field-count limits, and heads that arrive in pieces or after an
 * interim answer. Each parse call gets everything received so far, and headBytes tells where the
 * body begins.
 */
#include "orvane/http/response_head.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace orvane::http {
namespace {

using Result = ResponseHeadParser::Result;

TEST(ResponseHead, FramingAndReuseFollowTheHead) {
  // headRequest says the answer belongs to a HEAD request. A length of -1 means no length is
  // known, and the kNone cases carry length 0.
  struct Case {
    const char* name;
    std::string head;
    bool headRequest;
    BodyFraming framing;
    long long length;
    bool keepAlive;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 82\r\n\r\n", false, BodyFraming::kLength, 82, true},
      {"length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, BodyFraming::kLength, 0, true},
      {"same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\ncontent-length: 5\r\n\r\n", false,
       BodyFraming::kLength, 5, true},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", false, BodyFraming::kChunked, -1, true},
      {"chunked last", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: CHUNKED\r\n\r\n", false,
       BodyFraming::kChunked, -1, true},
      {"chunked not last", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", false,
       BodyFraming::kUntilClose, -1, false},
      {"no framing", "HTTP/1.1 200 OK\r\n\r\n", false, BodyFraming::kUntilClose, -1, false},
      {"HEAD keeps the length header only", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n", true, BodyFraming::kNone, 0,
       true},
      {"204", "HTTP/1.1 204 No Content\r\n\r\n", false, BodyFraming::kNone, 0, true},
      {"304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 40\r\n\r\n", false, BodyFraming::kNone, 0, true},
      {"100", "HTTP/1.1 100 Continue\r\n\r\n", false, BodyFraming::kNone, 0, true},
      {"101 ends reuse", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n", false, BodyFraming::kNone, 0,
       false},
      {"close", "HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\nContent-Length: 1\r\n\r\n", false,
       BodyFraming::kLength, 1, false},
      {"1.0 closes", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n", false, BodyFraming::kLength, 1, false},
      {"1.0 keep-alive", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\n", false,
       BodyFraming::kLength, 1, true},
  };
  // A length list "5, 5" plus a repeat counts as one length. When chunked is not the last coding,
  // the body runs until close and the connection is not reused. HEAD, 204, 304 and 1xx have no
  // body whatever their length header says, and 101 ends reuse.
  for (const auto& c : cases) {
    ResponseHeadParser parser;
    ResponseHead head;
    // The appended "body" must not be counted in headBytes.
    ASSERT_EQ(parser.parse(c.head + "body", c.headRequest, head), Result::kComplete) << c.name << parser.error();
    EXPECT_EQ(head.framing, c.framing) << c.name;
    EXPECT_EQ(head.contentLength, c.length) << c.name;
    EXPECT_EQ(head.keepAlive, c.keepAlive) << c.name;
    EXPECT_EQ(parser.headBytes(), c.head.size()) << c.name;
  }
}

TEST(ResponseHead, StatusReasonAndFieldsAsReceived) {
  ResponseHeadParser parser;
  ResponseHead head;
  std::string text =
      "HTTP/1.1 404 Not \t Found \x80\r\nX-A:\t one two \r\nSet-Cookie: a=1\r\nset-cookie: b=2\r\nEmpty:\r\n\r\n";
  ASSERT_EQ(parser.parse(text, false, head), Result::kComplete) << parser.error();
  EXPECT_EQ(head.minorVersion, 1);
  EXPECT_EQ(head.status, 404);
  // The reason is kept byte for byte, with its inner tab and a non-ASCII byte.
  EXPECT_EQ(head.reason, "Not \t Found \x80");
  // Fields keep their order and the case of their names, and two Set-Cookie lines stay two
  // entries.
  ASSERT_EQ(head.headers.size(), 4u);
  EXPECT_EQ(head.headers[0].name, "X-A");
  EXPECT_EQ(head.headers[0].value, "one two");
  EXPECT_EQ(head.headers[2].name, "set-cookie");
  EXPECT_EQ(head.headers[2].value, "b=2");
  EXPECT_EQ(head.headers[3].value, "");
  // A 404 is a final answer, not an interim one.
  EXPECT_FALSE(head.interim());

  ResponseHeadParser noReason;
  // A status line with no reason after the code is accepted with an empty reason.
  ASSERT_EQ(noReason.parse("HTTP/1.1 200\r\n\r\n", false, head), Result::kComplete) << noReason.error();
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.reason, "");
}

TEST(ResponseHead, FaultyHeadsAreRefused) {
  struct Case {
    const char* name;
    std::string text;
    Result result;
  } cases[] = {
      {"not HTTP", "SSH-2.0-OpenSSH\r\n", Result::kMalformed},
      {"HTTP/2 preface", "HTTP/2 200\r\n\r\n", Result::kMalformed},
      {"lower case", "http/1.1 200 OK\r\n\r\n", Result::kMalformed},
      {"short status", "HTTP/1.1 20 OK\r\n\r\n", Result::kMalformed},
      {"status letters", "HTTP/1.1 2x0 OK\r\n\r\n", Result::kMalformed},
      {"status out of range", "HTTP/1.1 600 Odd\r\n\r\n", Result::kMalformed},
      {"status 099", "HTTP/1.1 099 Odd\r\n\r\n", Result::kMalformed},
      {"no space after code", "HTTP/1.1 2000\r\n\r\n", Result::kMalformed},
      {"NUL in reason", std::string("HTTP/1.1 200 O\0K\r\n\r\n", 20), Result::kMalformed},
      {"folded line", "HTTP/1.1 200 OK\r\nX-A: 1\r\n  2\r\n\r\n", Result::kMalformed},
      {"space before colon", "HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\n", Result::kMalformed},
      {"no colon", "HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\n", Result::kMalformed},
      {"no name", "HTTP/1.1 200 OK\r\n: 5\r\n\r\n", Result::kMalformed},
      {"bare LF in a value", "HTTP/1.1 200 OK\r\nX-A: 1\nX-B: 2\r\n\r\n", Result::kMalformed},
      {"bare CR in a value", "HTTP/1.1 200 OK\r\nX-A: 1\rX-B: 2\r\n\r\n", Result::kMalformed},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 5a\r\n\r\n", Result::kMalformed},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", Result::kMalformed},
      {"empty length", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", Result::kMalformed},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", Result::kMalformed},
      {"length list differs", "HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\n", Result::kMalformed},
      {"length over 18 digits", "HTTP/1.1 200 OK\r\nContent-Length: 1234567890123456789\r\n\r\n", Result::kMalformed},
      {"length and chunked", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
       Result::kMalformed},
      {"empty coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: ,\r\n\r\n", Result::kMalformed},
      {"coding in 1.0", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", Result::kMalformed},
  };
  // Every malformed head also leaves a message in error(). A 19-digit length is refused, and so is
  // any transfer coding in HTTP/1.0.
  for (const auto& c : cases) {
    ResponseHeadParser parser;
    ResponseHead head;
    EXPECT_EQ(parser.parse(c.text, false, head), c.result) << c.name;
    EXPECT_FALSE(parser.error().empty()) << c.name;
  }
}

TEST(ResponseHead, LimitsOnSizeAndFieldCount) {
  // A head with no end within kMaxResponseHeadBytes is refused as too large before it finishes.
  std::string fill = "HTTP/1.1 200 OK\r\nX: " + std::string(kMaxResponseHeadBytes, 'a');
  ResponseHeadParser unterminated;
  ResponseHead head;
  EXPECT_EQ(unterminated.parse(fill, false, head), Result::kTooLarge);

  // Exactly at the limit is accepted; one byte more is not.
  std::string base = "HTTP/1.1 200 OK\r\nX: ";
  // The 4 bytes subtracted are the closing CRLF CRLF, so the whole head is exactly
  // kMaxResponseHeadBytes.
  std::string atLimit = base + std::string(kMaxResponseHeadBytes - base.size() - 4, 'a') + "\r\n\r\n";
  ASSERT_EQ(atLimit.size(), kMaxResponseHeadBytes);
  ResponseHeadParser fits;
  EXPECT_EQ(fits.parse(atLimit, false, head), Result::kComplete) << fits.error();
  ResponseHeadParser over;
  // One more a after the base puts the head one byte over the limit.
  EXPECT_EQ(over.parse(base + "a" + atLimit.substr(base.size()), false, head), Result::kTooLarge);

  std::string many = "HTTP/1.1 204 No Content\r\n";
  // kMaxResponseHeaderFields fields pass; one more is too large.
  for (std::size_t i = 0; i < kMaxResponseHeaderFields; ++i) many += "X: 1\r\n";
  ResponseHeadParser enough;
  EXPECT_EQ(enough.parse(many + "\r\n", false, head), Result::kComplete) << enough.error();
  ResponseHeadParser tooMany;
  EXPECT_EQ(tooMany.parse(many + "X: 1\r\n\r\n", false, head), Result::kTooLarge);
}

// The head arrives in pieces of any size, also split inside the CRLF CRLF;
// a reset parser reads the next answer (after an interim 100).
TEST(ResponseHead, HeadInPiecesAndOneAfterAnother) {
  const std::string first = "HTTP/1.1 100 Continue\r\n\r\n";
  const std::string second = "HTTP/1.1 201 Created\r\nContent-Length: 3\r\n\r\n";
  const std::string stream = first + second + "abc";
  for (std::size_t step : {1u, 2u, 3u, 7u, 64u}) {
    ResponseHeadParser parser;
    ResponseHead head;
    std::size_t have = 0, offset = 0, interims = 0;
    Result r = Result::kIncomplete;
    // The round cap ends the loop if the parser never finishes.
    for (int round = 0; round < 1000 && r == Result::kIncomplete; ++round) {
      have = std::min(have + step, stream.size());
      // The parser gets all bytes from the current head's start up to what has arrived, not just
      // the new ones.
      r = parser.parse(std::string_view(stream).substr(offset, have - offset), false, head);
      // After the interim 100, the offset moves past its head and a reset parser reads the 201
      // head from there.
      if (r == Result::kComplete && head.interim()) {
        ++interims;
        offset += parser.headBytes();
        parser.reset();
        r = Result::kIncomplete;
      }
    }
    ASSERT_EQ(r, Result::kComplete) << step << parser.error();
    EXPECT_EQ(interims, 1u) << step;
    EXPECT_EQ(head.status, 201) << step;
    // The two heads together are consumed, and only "abc" is left for the body.
    EXPECT_EQ(offset + parser.headBytes(), first.size() + second.size()) << step;
  }
  // Fewer than five bytes that cannot begin HTTP/1 are refused at once.
  ResponseHeadParser early;
  ResponseHead head;
  // "HT" can still begin HTTP/1 and waits for more; "HX" cannot and is refused at once.
  EXPECT_EQ(early.parse("HT", false, head), Result::kIncomplete);
  EXPECT_EQ(early.parse("HX", false, head), Result::kMalformed);
}

}  // namespace
}  // namespace orvane::http
