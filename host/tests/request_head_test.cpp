/*
 * Checks RequestHeadParser on whole and partial request heads: the method, target and fields it
 * reads, the body framing and connection flags it derives, and the status with which it refuses
 * faulty or oversized heads.
 */
#include "orvane/http/request_head.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::http {
namespace {

using Result = RequestHeadParser::Result;

TEST(RequestHead, ReadsLineFieldsAndFraming) {
  // A length of -1 means no Content-Length. The cases cover equal duplicate lengths in any case,
  // chunked as the last coding, a Close token, HTTP/1.0 closing and ignoring Expect, and bare LF
  // line ends.
  struct Case {
    const char* name;
    std::string text;
    long long length;
    bool chunked, keepAlive, expectContinue;
  } cases[] = {
      {"bodiless", "GET /api/v1/x?a=1 HTTP/1.1\r\nHost: h\r\n\r\n", -1, false, true, false},
      {"length", "POST /api HTTP/1.1\r\nContent-Length: 12\r\ncontent-length: 12\r\n\r\n", 12, false, true, false},
      {"chunked", "PUT /api HTTP/1.1\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n", -1, true, true, false},
      {"close", "GET / HTTP/1.1\r\nConnection: keep-alive, Close\r\n\r\n", -1, false, false, false},
      {"1.0 closes", "GET / HTTP/1.0\r\n\r\n", -1, false, false, false},
      {"continue", "POST / HTTP/1.1\r\nExpect:  100-Continue \r\nContent-Length: 1\r\n\r\n", 1, false, true, true},
      {"continue not in 1.0", "POST / HTTP/1.0\r\nExpect: 100-continue\r\n\r\n", -1, false, false, false},
      {"bare LF and leading empty lines", "\r\n\nGET / HTTP/1.1\nA: 1\n\n", -1, false, true, false},
  };
  for (const auto& c : cases) {
    RequestHeadParser parser;
    RequestHead head;
    // BODY follows the head, and headBytes must stop before it.
    ASSERT_EQ(parser.parse(c.text + "BODY", head), Result::kComplete) << c.name;
    EXPECT_EQ(parser.headBytes(), c.text.size()) << c.name;
    EXPECT_EQ(head.contentLength, c.length) << c.name;
    EXPECT_EQ(head.chunked, c.chunked) << c.name;
    EXPECT_EQ(head.keepAlive, c.keepAlive) << c.name;
    EXPECT_EQ(head.expectContinue, c.expectContinue) << c.name;
  }

  RequestHeadParser parser;
  RequestHead head;
  std::string text = "GET /api/v1/x?a=1 HTTP/1.1\r\nHost: h:1\r\nX-A:\t one two \r\nEmpty:\r\n\r\n";
  // Piece by piece, as the bytes arrive.
  for (std::size_t n = 1; n < text.size(); ++n) ASSERT_EQ(parser.parse(text.substr(0, n), head), Result::kIncomplete);
  ASSERT_EQ(parser.parse(text, head), Result::kComplete);
  EXPECT_EQ(head.request.method, "GET");
  EXPECT_EQ(head.request.target, "/api/v1/x?a=1");
  ASSERT_EQ(head.request.headers.size(), 3u);
  EXPECT_EQ(head.request.headers[1].name, "X-A");
  // Leading and trailing blanks and tabs are cut from values; inner spaces stay.
  EXPECT_EQ(head.request.headers[1].value, "one two");
  EXPECT_EQ(head.request.headers[2].value, "");
}

TEST(RequestHead, FaultyHeadsGetTheServersAnswer) {
  std::string manyFields = "GET / HTTP/1.1\r\n";
  // One field more than kMaxRequestHeaderFields.
  for (std::size_t i = 0; i <= kMaxRequestHeaderFields; ++i) manyFields += "A: 1\r\n";
  // Two fields of half the byte limit each, plus their names, exceed kMaxRequestHeadBytes.
  std::string longFields = "GET / HTTP/1.1\r\nA: " + std::string(kMaxRequestHeadBytes / 2, 'a') +
                           "\r\nB: " + std::string(kMaxRequestHeadBytes / 2, 'b') + "\r\n";
  struct Case {
    const char* name;
    std::string text;
    int status;
  } cases[] = {
      {"no target", "GET HTTP/1.1\r\n\r\n", 400},
      {"no method", " /api HTTP/1.1\r\n\r\n", 400},
      {"space in target", "GET /a b HTTP/1.1\r\n\r\n", 400},
      {"unknown version", "GET / HTTP/2.0\r\n\r\n", 505},
      {"no colon", "GET / HTTP/1.1\r\nHost h\r\n\r\n", 400},
      {"blank before colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", 400},
      {"folded line", "GET / HTTP/1.1\r\nA: 1\r\n 2\r\n\r\n", 400},
      {"length and chunked", "POST / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"chunked not last", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", 400},
      {"length not a number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
      {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"differing lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"too many fields", manyFields + "\r\n", 431},
      {"fields too long", longFields + "\r\n", 431},
      {"fields too long, unfinished", longFields + longFields, 431},
      {"request line too long", "GET /" + std::string(kMaxRequestHeadBytes, 'a'), 0},
  };
  for (const auto& c : cases) {
    RequestHeadParser parser;
    RequestHead head;
    EXPECT_EQ(parser.parse(c.text, head), Result::kRefused) << c.name;
    // Each refusal carries the status the server answers with. An over-long request line is
    // refused with status 0.
    EXPECT_EQ(parser.status(), c.status) << c.name;
  }
}

}  // namespace
}  // namespace orvane::http
