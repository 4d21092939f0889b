/*
 * Builds, without any I/O, the bytes the event-driven forwarding writes: the request head for the
 * server, the answer head for the page and the proxy's own 502 reply. Each function works only
 * from parsed heads and flags. pageAnswerHead also returns the framing it chose (chunked,
 * closeAfter), and the caller must follow that framing when it streams the body after the head.
 */
#include "forward_messages.h"

#include <cstdlib>

#include "orvane/api_proxy.h"
#include "orvane/http/server.h"
#include "orvane/http/text.h"
#include "request_gate.h"

namespace orvane::httpshell {

namespace {

constexpr std::string_view kFailedText = "server request failed\n";

// The version follows the page's request and the reason phrase comes from http::reasonPhrase, so
// (true, 502) gives "HTTP/1.1 502 " plus that phrase and CRLF.
std::string statusLine(bool http11, int status) {
  return (http11 ? "HTTP/1.1 " : "HTTP/1.0 ") + std::to_string(status) + " " + http::reasonPhrase(status) + "\r\n";
}

}  // namespace

std::string serverRequestHead(const http::Request& request, std::string_view target, long long contentLength,
                              std::string_view server) {
  std::string out = request.method + " ";
  out.append(target);
  out += " HTTP/1.1\r\n";
  bool hasHost = false;
  for (const auto& h : endToEndHeaders(request.headers)) {
    if (http::equalsIgnoreCase(h.name, "Content-Length")) continue;  // set from the framing below
    if (http::equalsIgnoreCase(h.name, "Host")) hasHost = true;
    // A field with an empty value is written as "Name:" with no trailing space.
    out += h.name + (h.value.empty() ? ":\r\n" : ": " + h.value + "\r\n");
  }
  // The page's own Host is kept when it sent one; `server` is only the fallback.
  if (!hasHost) {
    out += "Host: ";
    out.append(server);
    out += "\r\n";
  }
  // With contentLength 10 the head states "Content-Length: 10". With -1, a POST, PUT or PATCH
  // states 0 so the server does not wait for a body, and a GET states nothing.
  if (contentLength >= 0) {
    out += "Content-Length: " + std::to_string(contentLength) + "\r\n";
  } else if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
    out += "Content-Length: 0\r\n";
  }
  out += "\r\n";
  return out;
}

PageAnswerHead pageAnswerHead(const http::ResponseHead& answer, bool http11, bool keepAlive, bool sandbox) {
  PageAnswerHead head;
  head.bytes = statusLine(http11, answer.status);
  bool hasLength = false;
  for (const auto& h : endToEndHeaders(answer.headers)) {
    if (http::equalsIgnoreCase(h.name, "Content-Length")) {
      char* end = nullptr;
      long long n = std::strtoll(h.value.c_str(), &end, 10);
      // A value that does not parse completely ("12abc"), a negative one, or any Content-Length
      // after the first valid one is dropped, so at most one reaches the page.
      if (end == h.value.c_str() || *end != '\0' || n < 0 || hasLength) continue;
      hasLength = true;
    }
    head.bytes += h.name + ": " + h.value + "\r\n";
  }
  if (sandbox) head.bytes += "Content-Security-Policy: " + std::string(kSandboxPolicy) + "\r\n";
  head.closeAfter = !keepAlive;
  // A body with no usable length can only be delimited by chunking on HTTP/1.1, or by closing the
  // connection on HTTP/1.0.
  if (answer.framing != http::BodyFraming::kNone && !hasLength) {
    if (http11) {
      head.chunked = true;
      head.bytes += "Transfer-Encoding: chunked\r\n";
    } else {
      head.closeAfter = true;  // the end of the connection ends the body
    }
  }
  if (head.closeAfter) head.bytes += "Connection: close\r\n";
  head.bytes += "\r\n";
  return head;
}

std::string failedAnswer(bool http11, bool sandbox, bool closeAfter) {
  // The length comes from kFailedText, so the page can keep its connection open unless closeAfter
  // is set.
  std::string out = statusLine(http11, 502) +
                    "Content-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff\r\n"
                    "Content-Length: " +
                    std::to_string(kFailedText.size()) + "\r\n";
  if (sandbox) out += "Content-Security-Policy: " + std::string(kSandboxPolicy) + "\r\n";
  if (closeAfter) out += "Connection: close\r\n";
  out += "\r\n";
  out += kFailedText;
  return out;
}

}  // namespace orvane::httpshell
