#pragma once
// Forwards the page's /api/ requests to the console server the user chose.
#include <sys/socket.h>

#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "orvane/http/handler.h"

namespace orvane {

class DesktopAPIProxy final : public http::Handler {
 public:
  static constexpr const char* kInvalidBaseURI = "server base URI must be an http or https URL";

  DesktopAPIProxy();
  ~DesktopAPIProxy() override;
  DesktopAPIProxy(const DesktopAPIProxy&) = delete;
  DesktopAPIProxy& operator=(const DesktopAPIProxy&) = delete;

  // Validates and stores `raw` (trimmed, trailing "/" removed). Returns the
  // error text, or an empty string when accepted. A refused value changes
  // nothing.
  std::string setBaseURI(const std::string& raw);
  // The stored value; empty when never set.
  std::string baseURIValue() const;

  // The request handler: /api/... is forwarded, everything else is 404.
  // Safe to call from many threads at once.
  void serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) override;

  // Where a request for `target` goes when the server can be reached without
  // the transfer library: a plain http base URI with a numeric address, and
  // no proxy from the environment for it (loopback servers are always
  // reached directly). False otherwise, and for targets not under /api/.
  struct DirectRoute {
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    std::string server;  // "address:port", one pool of connections each
    std::string target;  // path and query as the server gets them
  };
  bool directRoute(std::string_view target, DirectRoute& route) const;

  // Answers a short plain-text body (status, text + "\n") with the proxy's
  // own headers.
  static void plainText(http::ResponseWriter& out, int status, const std::string& text);

  struct Pool;  // reusable transfer handles with shared connections
  struct Base;  // the stored base URI with its parts

 private:
  mutable std::shared_mutex mu_;
  std::shared_ptr<const Base> base_;
  std::unique_ptr<Pool> pool_;
};

// The stored form of a server base URI: blanks trimmed at both ends, then every
// trailing "/" removed. Empty when the text is not an absolute http(s) URL with
// a host.
std::string normalizeBaseURI(const std::string& raw);

// True when the proxy forwards a request for `target` (its path, dot segments
// resolved, is under /api/); other targets get its 404.
bool isForwardedTarget(std::string_view target);

// A document the server returns under /api/ to a navigation (a single sign-on
// page) is answered with this policy: it runs in an opaque origin, without the
// console's storage, bridge or forwarding.
inline constexpr std::string_view kServerDocumentSandbox = "sandbox allow-forms allow-scripts allow-popups";

// `headers` without the hop-by-hop ones (the fixed names, Proxy-*, and those
// a Connection header lists).
http::Headers endToEndHeaders(const http::Headers& headers);

// True when a Content-Type names a form sent as one block of text
// (application/x-www-form-urlencoded or text/plain, parameters aside): such a
// form holds no files, so a server document may post it.
bool isTextFormType(std::string_view contentType);

// The server URL a request target goes to under `baseURI` (stored or raw
// form): the base's scheme, host and port, its path joined with the target's
// path (dot segments resolved), the queries joined with "&". Empty when the
// base is refused or the target's path is not under /api/.
std::string forwardingURL(const std::string& baseURI, std::string_view target);

}  // namespace orvane
