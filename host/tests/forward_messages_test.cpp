/*
 * Tests the functions that build the messages passed between a page and the server.
 * serverRequestHead writes the head sent to the server from the page's request, a target path, a
 * known body length and a fallback Host. pageAnswerHead turns the server's response head into the
 * head the page gets, plus whether the body must be chunked and whether the connection must close
 * after it. failedAnswer builds the 502 sent when the server exchange fails. Each case compares
 * whole byte strings, so header order and spelling are checked too.
 */
#include "forward_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::httpshell {
namespace {

TEST(ForwardMessages, RequestHeadForTheServer) {
  // contentLength is the body length already known to the caller, -1 when none. The request's own
  // path plays no part, because the target argument replaces it, as "/ignored" shows.
  struct Case {
    const char* name;
    http::Request request;
    long long contentLength;
    std::string head;
  } cases[] = {
      {"hop-by-hop fields dropped, the rest as they came",
       {"GET",
        "/ignored",
        {{"Host", "127.0.0.1:5"},
         {"Connection", "keep-alive, X-Private"},
         {"X-Private", "1"},
         {"Keep-Alive", "timeout=5"},
         {"TE", "trailers"},
         {"Upgrade", "websocket"},
         {"Proxy-Authorization", "secret"},
         {"Authorization", "Bearer t"},
         {"X-Empty", ""}}},
       -1,
       "GET /base/api/x?a=1 HTTP/1.1\r\nHost: 127.0.0.1:5\r\nAuthorization: Bearer t\r\nX-Empty:\r\n\r\n"},
      {"stated length passed on",
       {"PUT", "/", {{"Host", "h"}, {"Content-Length", "7"}}},
       7,
       "PUT /base/api/x?a=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 7\r\n\r\n"},
      {"zero length kept",
       {"DELETE", "/", {{"Host", "h"}, {"Content-Length", "0"}}},
       0,
       "DELETE /base/api/x?a=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n"},
      {"POST without a body",
       {"POST", "/", {{"Host", "h"}}},
       -1,
       "POST /base/api/x?a=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n"},
      {"PATCH without a body",
       {"PATCH", "/", {{"Host", "h"}}},
       -1,
       "PATCH /base/api/x?a=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n"},
      {"no Host from the page", {"GET", "/", {}}, -1, "GET /base/api/x?a=1 HTTP/1.1\r\nHost: 10.0.0.1:80\r\n\r\n"},
  };
  // In the first case, Connection, the X-Private field it lists, Keep-Alive, TE, Upgrade and
  // Proxy-Authorization are removed, while Authorization and the empty X-Empty pass on in their
  // order. POST and PATCH with no known length get Content-Length: 0 but GET does not, and a
  // missing Host is taken from the last argument.
  for (const auto& c : cases) {
    EXPECT_EQ(serverRequestHead(c.request, "/base/api/x?a=1", c.contentLength, "10.0.0.1:80"), c.head) << c.name;
  }
}

TEST(ForwardMessages, AnswerHeadForThePage) {
  auto answer = [](int status, http::BodyFraming framing, http::Headers headers) {
    http::ResponseHead head;
    head.status = status;
    head.framing = framing;
    head.headers = std::move(headers);
    return head;
  };
  const std::string csp = "Content-Security-Policy: sandbox allow-forms allow-scripts allow-popups\r\n";
  struct Case {
    const char* name;
    http::ResponseHead answer;
    // http11 and keepAlive describe the page's side of the connection. sandbox adds the
    // Content-Security-Policy line after the server's headers.
    bool http11, keepAlive, sandbox;
    std::string bytes;
    bool chunked, closeAfter;
  } cases[] = {
      {"length passed on, hop-by-hop dropped",
       answer(200, http::BodyFraming::kLength,
              {{"Content-Type", "text/plain"},
               {"Content-Length", "5"},
               {"Connection", "keep-alive, X-Hop"},
               {"X-Hop", "1"},
               {"Keep-Alive", "timeout=5"}}),
       true, true, false, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n", false, false},
      {"chunked from the server, chunked to the page",
       answer(404, http::BodyFraming::kChunked, {{"Transfer-Encoding", "chunked"}}), true, true, false,
       "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n", true, false},
      {"until close to an HTTP/1.0 page", answer(200, http::BodyFraming::kUntilClose, {}), false, false, false,
       "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n", false, true},
      {"no body, page asked to close", answer(204, http::BodyFraming::kNone, {}), true, false, false,
       "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", false, true},
      {"HEAD keeps the stated length", answer(200, http::BodyFraming::kNone, {{"Content-Length", "900"}}), true, true,
       false, "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n", false, false},
      {"a length list is not passed on",
       answer(200, http::BodyFraming::kLength, {{"Content-Length", "5, 5"}, {"X-A", "1"}}), true, true, false,
       "HTTP/1.1 200 OK\r\nX-A: 1\r\nTransfer-Encoding: chunked\r\n\r\n", true, false},
      {"sandboxed", answer(302, http::BodyFraming::kLength, {{"Location", "/x"}, {"Content-Length", "0"}}), true, true,
       true, "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n" + csp + "\r\n", false, false},
      {"unknown status", answer(299, http::BodyFraming::kLength, {{"Content-Length", "0"}}), true, true, false,
       "HTTP/1.1 299 Status\r\nContent-Length: 0\r\n\r\n", false, false},
  };
  // A known length passes on and chunked stays chunked. Until-close to an HTTP/1.0 page, or any
  // answer to a page that did not keep alive, gets Connection: close and closeAfter. A
  // Content-Length list such as 5, 5 is dropped and the body chunked instead. With kNone, a stated
  // length stays as it came, and an unlisted code such as 299 gets the reason text Status.
  for (const auto& c : cases) {
    PageAnswerHead head = pageAnswerHead(c.answer, c.http11, c.keepAlive, c.sandbox);
    EXPECT_EQ(head.bytes, c.bytes) << c.name;
    EXPECT_EQ(head.chunked, c.chunked) << c.name;
    EXPECT_EQ(head.closeAfter, c.closeAfter) << c.name;
  }

  // The 502 body, server request failed plus a newline, is 22 bytes, matching its Content-Length,
  // and this head ends with Connection: close. With all flags false, the status line uses
  // HTTP/1.0.
  EXPECT_EQ(failedAnswer(true, true, true),
            "HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: "
            "nosniff\r\nContent-Length: 22\r\n" +
                csp + "Connection: close\r\n\r\nserver request failed\n");
  EXPECT_EQ(failedAnswer(false, false, false).substr(0, 26), "HTTP/1.0 502 Bad Gateway\r\n");
}

}  // namespace
}  // namespace orvane::httpshell
