/*
 * Parses the head of an HTTP/1.x response from a server, again given everything that has arrived
 * so far, with scanned_ letting the search for CR LF CR LF resume where it stopped. It checks the
 * status line and each field strictly, and collects the Transfer-Encoding, Content-Length and
 * Connection values along the way. It then chooses a single body framing and decides whether the
 * connection can be reused. Failures go through fail, which stores a reason in error_; head and
 * headBytes_ are set only on kComplete.
 */
#include "orvane/http/response_head.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "orvane/http/text.h"

namespace orvane::http {
namespace {

constexpr std::string_view kVersionPrefix = "HTTP/";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Token characters of a header name.
bool isTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Field values and reason phrases: visible characters, blanks and bytes from
// 0x80 on; no other control characters.
bool isTextChar(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

bool allText(std::string_view s) {
  for (unsigned char c : s)
    if (!isTextChar(c)) return false;
  return true;
}

// Calls fn(element) for each non-empty element of a comma-separated list.
template <class Fn>
void eachListElement(std::string_view value, Fn fn) {
  while (!value.empty()) {
    std::size_t comma = value.find(',');
    std::string_view element = trimBlanks(value.substr(0, comma));
    // Empty elements, such as between two commas, are skipped.
    if (!element.empty()) fn(element);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

}  // namespace

ResponseHeadParser::Result ResponseHeadParser::fail(Result r, std::string why) {
  error_ = std::move(why);
  return r;
}

ResponseHeadParser::Result ResponseHeadParser::parse(std::string_view received, bool headRequest, ResponseHead& head) {
  // Something other than HTTP/1.x is told at once, not after the limit.
  std::size_t prefix = std::min(received.size(), kVersionPrefix.size() + 1);
  // At most six bytes are compared, so a partial "HTTP/" passes, while "HTTX" is refused before a
  // whole head has arrived.
  if (received.substr(0, prefix) != std::string_view("HTTP/1").substr(0, prefix))
    return fail(Result::kMalformed, "the answer does not begin with HTTP/1");

  // Backing up three bytes finds a CR LF CR LF that was split across two reads.
  std::size_t from = scanned_ >= 3 ? scanned_ - 3 : 0;
  std::size_t end = received.find("\r\n\r\n", from);
  if (end == std::string_view::npos) {
    scanned_ = received.size();
    if (received.size() >= kMaxResponseHeadBytes)
      return fail(Result::kTooLarge, "the answer's head is longer than " + std::to_string(kMaxResponseHeadBytes));
    return Result::kIncomplete;
  }
  if (end + 4 > kMaxResponseHeadBytes)
    return fail(Result::kTooLarge, "the answer's head is longer than " + std::to_string(kMaxResponseHeadBytes));
  std::string_view text = received.substr(0, end + 2);  // every line with its CRLF

  // Status line: HTTP/1.d SP ddd [SP reason]
  std::size_t eol = text.find("\r\n");
  std::string_view line = text.substr(0, eol);
  // The checks use fixed positions: in "HTTP/1.1 200 OK" the minor version is at 7, the code at 9
  // to 11, and a space at 12 when a reason follows. A version such as HTTP/1.10 fails at position
  // 8.
  if (line.size() < 12 || line[6] != '.' || !isDigit(line[7]) || line[8] != ' ' || !isDigit(line[9]) ||
      !isDigit(line[10]) || !isDigit(line[11]) || (line.size() > 12 && line[12] != ' '))
    return fail(Result::kMalformed, "malformed status line");
  ResponseHead out;
  out.minorVersion = line[7] - '0';
  out.status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  if (out.status < 100 || out.status > 599) return fail(Result::kMalformed, "status code out of range");
  std::string_view reason = line.size() > 12 ? line.substr(13) : std::string_view();
  if (!allText(reason)) return fail(Result::kMalformed, "control character in the reason phrase");
  out.reason = reason;

  std::vector<std::string_view> codings;
  std::string_view length;
  bool hasLength = false, hasCoding = false, closeToken = false, keepAliveToken = false;
  for (std::size_t pos = eol + 2; pos < text.size();) {
    eol = text.find("\r\n", pos);
    line = text.substr(pos, eol - pos);
    pos = eol + 2;
    // The count is checked before a field is added, so the first field past the limit fails.
    if (out.headers.size() == kMaxResponseHeaderFields)
      return fail(Result::kTooLarge, "more than " + std::to_string(kMaxResponseHeaderFields) + " header fields");
    if (line.empty() || line.front() == ' ' || line.front() == '\t')
      return fail(Result::kMalformed, "folded header line");
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return fail(Result::kMalformed, "header line without a name");
    std::string_view name = line.substr(0, colon);
    for (unsigned char c : name)
      if (!isTokenChar(c)) return fail(Result::kMalformed, "invalid character in a header name");
    std::string_view value = trimBlanks(line.substr(colon + 1));
    if (!allText(value)) return fail(Result::kMalformed, "control character in a header value");

    if (equalsIgnoreCase(name, "Transfer-Encoding")) {
      hasCoding = true;
      eachListElement(value, [&](std::string_view c) { codings.push_back(c); });
    } else if (equalsIgnoreCase(name, "Content-Length")) {
      bool ok = !value.empty();
      // Every element of every Content-Length line must match the first. "5, 5" gives 5, but "5,
      // 6" or a later line with 6 is refused. A value of only commas leaves hasLength false and is
      // refused as well.
      eachListElement(value, [&](std::string_view v) {
        if (hasLength && v != length) ok = false;
        length = v;
        hasLength = true;
      });
      if (!ok || !hasLength) return fail(Result::kMalformed, "conflicting or empty Content-Length");
    } else if (equalsIgnoreCase(name, "Connection")) {
      eachListElement(value, [&](std::string_view t) {
        closeToken = closeToken || equalsIgnoreCase(t, "close");
        keepAliveToken = keepAliveToken || equalsIgnoreCase(t, "keep-alive");
      });
    }
    out.headers.push_back({std::string(name), std::string(value)});
  }

  if (hasLength) {
    // Eighteen digits stay below 10^18, so n cannot overflow a long long.
    if (length.size() > 18) return fail(Result::kMalformed, "Content-Length too large");
    long long n = 0;
    for (char c : length) {
      if (!isDigit(c)) return fail(Result::kMalformed, "Content-Length is not a number");
      n = n * 10 + (c - '0');
    }
    out.contentLength = n;
  }
  bool chunkedEnds = !codings.empty() && equalsIgnoreCase(codings.back(), "chunked");
  if (hasCoding) {
    // Both framings at once is how responses are split or smuggled: refused
    // rather than guessed.
    if (hasLength) return fail(Result::kMalformed, "both Transfer-Encoding and Content-Length");
    if (out.minorVersion == 0) return fail(Result::kMalformed, "Transfer-Encoding in an HTTP/1.0 answer");
    if (codings.empty()) return fail(Result::kMalformed, "empty Transfer-Encoding");
  }

  // Answers to HEAD, and 1xx, 204 and 304 answers, carry no body whatever their fields say. A
  // coding list not ending in chunked can only be read until the connection closes.
  bool noBody = headRequest || (out.status >= 100 && out.status < 200) || out.status == 204 || out.status == 304;
  if (noBody)
    out.framing = BodyFraming::kNone;
  else if (!codings.empty())
    out.framing = chunkedEnds ? BodyFraming::kChunked : BodyFraming::kUntilClose;
  else if (hasLength)
    out.framing = BodyFraming::kLength;
  else
    out.framing = BodyFraming::kUntilClose;
  // contentLength is 0 when there is no body and -1 when the length is not known in advance.
  if (out.framing != BodyFraming::kLength) out.contentLength = out.framing == BodyFraming::kNone ? 0 : -1;

  // HTTP/1.1 stays open unless close is named; HTTP/1.0 stays open only if keep-alive is named and
  // close is not. A body read until close, or a 101 switch, leaves nothing to reuse.
  out.keepAlive = out.minorVersion >= 1 ? !closeToken : keepAliveToken && !closeToken;
  if (out.framing == BodyFraming::kUntilClose || out.status == 101) out.keepAlive = false;

  // headBytes_ includes the final CR LF CR LF, so the body begins at received[headBytes_].
  headBytes_ = end + 4;
  head = std::move(out);
  return Result::kComplete;
}

}  // namespace orvane::http
