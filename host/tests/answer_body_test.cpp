/*
 * Runs AnswerBody through table-driven cases covering each server framing (none, fixed length,
 * chunked, until close), with and without re-chunking toward the page. Each case checks the page
 * bytes, the final status and whether the connection may be reused.
 */
#include "answer_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::httpshell {
namespace {

using Status = AnswerBody::Status;
using http::BodyFraming;

// Each case feeds its pieces in order and optionally ends with a server close. For example,
// "chunked re-chunked" shows that a server chunk of 5 arriving as "hel" then "lo" reaches the page
// as chunks of 3 and 2. Likewise, "length, then more" keeps only 2 of "hello" and marks the
// connection not reusable because of the surplus bytes.
TEST(AnswerBody, FromTheServersFramingToThePage) {
  // length is -1 where the framing carries no length. chunkedToPage asks for the page's copy to be
  // chunk-coded.
  struct Case {
    const char* name;
    BodyFraming framing;
    long long length;
    bool chunkedToPage;
    std::vector<std::string> pieces;
    bool serverCloses;  // after the pieces
    std::string page;
    Status status;
    bool reusable;
  } cases[] = {
      {"no body", BodyFraming::kNone, 0, false, {}, false, "", Status::kDone, true},
      {"empty length", BodyFraming::kLength, 0, false, {}, false, "", Status::kDone, true},
      {"length in pieces", BodyFraming::kLength, 5, false, {"he", "llo"}, false, "hello", Status::kDone, true},
      {"length, then more", BodyFraming::kLength, 2, false, {"hello"}, false, "he", Status::kDone, false},
      {"length cut short", BodyFraming::kLength, 9, false, {"hel"}, true, "hel", Status::kBroken, false},
      {"length waiting", BodyFraming::kLength, 9, false, {"hel"}, false, "hel", Status::kMore, true},
      {"chunked re-chunked",
       BodyFraming::kChunked,
       -1,
       true,
       {"5\r\nhel", "lo\r\n0\r\n", "\r\n"},
       false,
       "3\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n",
       Status::kDone,
       true},
      {"chunked, then more",
       BodyFraming::kChunked,
       -1,
       true,
       {"1\r\na\r\n0\r\n\r\nHTTP/1.1"},
       false,
       "1\r\na\r\n0\r\n\r\n",
       Status::kDone,
       false},
      {"broken chunk",
       BodyFraming::kChunked,
       -1,
       true,
       {"1\r\na\r\nzz\r\n"},
       false,
       "1\r\na\r\n",
       Status::kBroken,
       false},
      {"chunked cut short", BodyFraming::kChunked, -1, true, {"5\r\nab"}, true, "2\r\nab\r\n", Status::kBroken, false},
      {"until close, chunked to the page",
       BodyFraming::kUntilClose,
       -1,
       true,
       {"ab", "c"},
       true,
       "2\r\nab\r\n1\r\nc\r\n0\r\n\r\n",
       Status::kDone,
       false},
      {"until close, as it is", BodyFraming::kUntilClose, -1, false, {"abc"}, true, "abc", Status::kDone, false},
      {"bytes after no body", BodyFraming::kNone, 0, false, {"x"}, false, "", Status::kDone, false},
  };
  // The order start, takes, then serverClosed mirrors a real exchange. Both the last returned
  // status and status() must agree, so the object keeps what it reported.
  for (const auto& c : cases) {
    AnswerBody body(c.framing, c.length, c.chunkedToPage);
    std::string page;
    Status status = body.start(page);
    for (const auto& piece : c.pieces) status = body.take(piece, page);
    if (c.serverCloses) status = body.serverClosed(page);
    EXPECT_EQ(page, c.page) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(body.status(), c.status) << c.name;
    EXPECT_EQ(body.reusable(), c.reusable) << c.name;
  }
}

}  // namespace
}  // namespace orvane::httpshell
