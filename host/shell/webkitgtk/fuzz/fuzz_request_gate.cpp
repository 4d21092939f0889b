// Requests into the window's request gate and the upload listener's gate.
// Input: the method, the target, then "Name: value" header lines, one a line;
// the first byte says whether a navigation ticket is waiting. Whatever comes
// in: the core never forwards a target the gate takes for a file (which needs
// no key), a refusal is a 403 with its text, a request without the key is
// forwarded only on a ticket (sandboxed when forwarded) and has its body read
// only when it is a form of plain text; the upload gate passes on only keyed
// requests of the console origin to its own address, without the key. Request
// ids are taken off whole and read only when valid; an abort notice needs the
// key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orvane/api_proxy.h"
#include "orvane/http/text.h"
#include "page_aborts.h"
#include "request_gate.h"
#include "upload_gate.h"

namespace {

using namespace orvane;
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr std::string_view kHost = "127.0.0.1:4242";

struct Sink final : http::ResponseWriter {
  int status = 0;
  void start(int s, const http::Headers&) override { status = s; }
  bool write(const char*, std::size_t) override { return true; }
  void finish() override {}
};

struct NoBody final : http::BodySource {
  long read(char*, std::size_t) override { return 0; }
};

struct Recorder final : http::Handler {
  bool called = false;
  http::Request seen;
  void serve(const http::Request& r, http::BodySource&, http::ResponseWriter& out) override {
    called = true;
    seen = r;
    out.start(200, {});
    out.finish();
  }
};

void check(bool ok) {
  if (!ok) std::abort();
}

std::string mediaType(const std::string* value) {
  if (!value) return {};
  std::string out;
  for (char c : value->substr(0, value->find(';'))) {
    if (c != ' ' && c != '\t') out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool ticket = data[0] & 1;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  http::Request req;
  std::size_t line = 0;
  for (std::size_t start = 0; start <= input.size(); ++line) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view text = input.substr(start, end - start);
    if (line == 0) {
      req.method = std::string(text);
    } else if (line == 1) {
      req.target = std::string(text);
    } else if (auto colon = text.find(':'); colon != std::string_view::npos) {
      req.headers.push_back(
          {std::string(text.substr(0, colon)), std::string(http::trimBlanks(text.substr(colon + 1)))});
    }
    start = end + 1;
  }

  // What the core would forward, the gate must take for forwarding too.
  if (isForwardedTarget(req.target)) check(shell::rules::isForwardedTarget(req.target));

  bool keyed = shell::rules::hasRequestKey(req.headers, kKey);
  int asked = 0;
  auto decision = shell::rules::gateConsoleRequest(req, kKey, [&] {
    ++asked;
    return ticket;
  });
  check(asked <= 1);
  if (!decision.forward) {
    check(decision.status == 403 && !decision.text.empty() && !decision.readBody);
  } else if (!keyed && shell::rules::isForwardedTarget(req.target)) {
    check(asked == 1 && ticket && decision.sandbox);
    if (decision.readBody) {
      std::string media = mediaType(http::findHeader(req.headers, "Content-Type"));
      check(media == "application/x-www-form-urlencoded" || media == "text/plain");
    }
  } else if (!keyed) {
    check(!decision.readBody && !decision.sandbox);  // a file of the console
  } else {
    const std::string* origin = http::findHeader(req.headers, "Origin");
    check(!origin || *origin == shell::rules::kConsoleOrigin);
  }

  http::Headers stripped = req.headers;
  shell::rules::stripRequestKey(stripped);
  check(!shell::rules::hasRequestKey(stripped, kKey));

  http::Headers withoutId = req.headers;
  auto id = shell::rules::takeRequestId(withoutId);
  check(!id || shell::rules::validRequestId(*id));
  check(!http::findHeader(withoutId, std::string(shell::rules::kRequestIdHeader)));
  if (auto notice = shell::rules::abortNoticeId(req, kKey)) {
    check(keyed && req.method == "POST" && shell::rules::validRequestId(*notice));
    shell::rules::PageAborts aborts;
    aborts.abort(*notice);
    auto flag = aborts.watch(*notice);
    check(flag && flag->load());
  }

  Recorder inner;
  shell::UploadGate gate(inner, std::string(kKey), std::string(kHost));
  Sink out;
  NoBody body;
  gate.serve(req, body, out);
  check(out.status != 0);
  if (inner.called) {
    const std::string* host = http::findHeader(req.headers, "Host");
    const std::string* origin = http::findHeader(req.headers, "Origin");
    check(host && *host == kHost && origin && *origin == shell::rules::kConsoleOrigin && keyed &&
          shell::rules::isForwardedTarget(req.target));
    check(!shell::rules::hasRequestKey(inner.seen.headers, kKey) &&
          !http::findHeader(inner.seen.headers, std::string(shell::rules::kRequestKeyHeader)));
  }

  // Tickets: one use each, bounded in number.
  shell::rules::NavigationTickets tickets;
  for (int i = 0; i < 40; ++i) tickets.add(req.target + std::to_string(i % 3), i % 2 ? req.method : "");
  check(tickets.size() <= shell::rules::NavigationTickets::kMaxTickets);
  std::size_t before = tickets.size();
  bool took = tickets.take(req.target + "0", req.method);
  check(tickets.size() == before - (took ? 1 : 0));
  return 0;
}
