/*
 * Parses an HTTP/1.x request head that may arrive over several reads. parse is called each time
 * with everything received so far, and scanned_ lets the search for the blank line resume near
 * where it stopped. Once the head is whole, the request line goes to parseRequestLine, each field
 * to addHeaderField, and then frameBody sets the body framing and connection use. Each step
 * returns 0 or a status that parse passes to refuse; head is written only on success.
 */
#include "orvane/http/request_head.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "orvane/http/text.h"

namespace orvane::http {

namespace {

// The next line from `pos` without its LF (and a CR before it); false when
// no LF follows.
bool nextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
  std::size_t lf = text.find('\n', pos);
  if (lf == std::string_view::npos) return false;
  line = text.substr(pos, lf - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = lf + 1;
  return true;
}

// The first field named `name` (letter case aside); nullptr when absent.
const std::string* field(const Headers& headers, std::string_view name) {
  for (const auto& h : headers)
    if (equalsIgnoreCase(h.name, name)) return &h.value;
  return nullptr;
}

}  // namespace

// The method runs to the first space and the version from the last one, with the target between
// them. In "GET / HTTP/1.1" the spaces are at 3 and 5, so the target is "/". A doubled space
// leaves a space in the target (400), but an unknown version gives 505 first.
int parseRequestLine(std::string_view line, RequestHead& head) {
  auto sp1 = line.find(' ');
  auto sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp1 == 0 || sp2 == sp1) return 400;
  head.request.method = std::string(line.substr(0, sp1));
  head.request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  std::string_view version = line.substr(sp2 + 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return 505;
  if (head.request.target.empty() || head.request.target.find(' ') != std::string::npos) return 400;
  head.http11 = version == "HTTP/1.1";
  return 0;
}

int addHeaderField(std::string_view line, std::size_t& total, RequestHead& head) {
  total += line.size();
  // total adds up the field lines without their line ends; a field that arrives when the count is
  // already at the limit is refused too.
  if (total > kMaxRequestHeadBytes || head.request.headers.size() >= kMaxRequestHeaderFields) return 431;
  auto colon = line.find(':');
  // No blank between name and colon, no folded lines.
  if (colon == std::string_view::npos || colon == 0 || line[colon - 1] == ' ' || line[colon - 1] == '\t' ||
      line[0] == ' ' || line[0] == '\t')
    return 400;
  head.request.headers.push_back({std::string(line.substr(0, colon)), std::string(trimBlanks(line.substr(colon + 1)))});
  return 0;
}

int frameBody(RequestHead& head) {
  const Headers& fields = head.request.headers;
  const std::string* te = field(fields, "Transfer-Encoding");
  const std::string* cl = field(fields, "Content-Length");
  if (te) {
    std::string_view v = trimBlanks(*te);
    // Only a coding list ending in chunked, such as "gzip, chunked", is accepted, and never beside
    // a length, so the body has one framing.
    if (cl || v.size() < 7 || !equalsIgnoreCase(v.substr(v.size() - 7), "chunked")) return 400;
    head.chunked = true;
  } else if (cl) {
    char* stop = nullptr;
    long long n = std::strtoll(cl->c_str(), &stop, 10);
    if (cl->empty() || *stop != '\0' || n < 0) return 400;
    for (const auto& h : fields)  // differing repeated lengths are refused
      if (equalsIgnoreCase(h.name, "Content-Length") && h.value != *cl) return 400;
    head.contentLength = n;
  }
  const std::string* expect = field(fields, "Expect");
  head.expectContinue = head.http11 && expect && equalsIgnoreCase(trimBlanks(*expect), "100-continue");
  // Only the first Connection field is read, and "close" anywhere in it, in any letter case, turns
  // keep-alive off.
  head.keepAlive = head.http11;
  if (const std::string* conn = field(fields, "Connection")) {
    std::string v = *conn;
    for (auto& ch : v) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (v.find("close") != std::string::npos) head.keepAlive = false;
  }
  return 0;
}

RequestHeadParser::Result RequestHeadParser::parse(std::string_view received, RequestHead& head) {
  // Empty lines before the request line are skipped.
  std::size_t start = 0;
  while (start < received.size() && (received[start] == '\r' || received[start] == '\n')) ++start;
  // The head ends with an empty line: LF, optionally CR, LF.
  std::size_t from = std::max(start, scanned_ >= 2 ? scanned_ - 2 : 0);
  std::size_t end = std::string_view::npos;
  // The search restarts two bytes before the previous end, so an empty line split across reads is
  // still found. An LF ends the head when an LF or a CR LF comes just before it.
  for (std::size_t lf = received.find('\n', from); lf != std::string_view::npos; lf = received.find('\n', lf + 1)) {
    if (lf == start) continue;
    if (received[lf - 1] == '\n' || (lf > start + 1 && received[lf - 1] == '\r' && received[lf - 2] == '\n')) {
      end = lf + 1;
      break;
    }
  }
  if (end == std::string_view::npos) {
    scanned_ = received.size();
    // The request line alone, then the fields together, have the same limit.
    std::size_t firstLf = received.find('\n', start);
    std::size_t lineBytes = (firstLf == std::string_view::npos ? received.size() : firstLf) - start;
    // Each line ends in at most two bytes. So unfinished fields longer than the byte limit plus
    // two bytes per allowed line already break one of the two limits, and the head is refused
    // before it grows further.
    std::size_t fieldBytes = firstLf == std::string_view::npos ? 0 : received.size() - firstLf - 1;
    if (lineBytes > kMaxRequestHeadBytes) return refuse(0);
    // Fields that long hold too many bytes or too many lines, whatever follows.
    if (fieldBytes > kMaxRequestHeadBytes + 2 * (kMaxRequestHeaderFields + 1)) return refuse(431);
    return Result::kIncomplete;
  }

  std::size_t pos = start;
  std::string_view line;
  nextLine(received, pos, line);
  if (line.size() > kMaxRequestHeadBytes) return refuse(0);
  RequestHead out;
  if (int status = parseRequestLine(line, out)) return refuse(status);
  std::size_t total = 0;
  while (nextLine(received, pos, line) && !line.empty())
    if (int status = addHeaderField(line, total, out)) return refuse(status);
  if (int status = frameBody(out)) return refuse(status);
  // headBytes_ includes any skipped leading empty lines, so the body starts at received[end].
  headBytes_ = end;
  head = std::move(out);
  return Result::kComplete;
}

}  // namespace orvane::http
