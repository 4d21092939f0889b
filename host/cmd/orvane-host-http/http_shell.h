#pragma once
// The console origin over loopback HTTP: the core's handler plus the page
// bridge (script and call endpoint) and the script tag in index.html.
#include <string>
#include <string_view>
#include <vector>

#include "orvane/host.h"
#include "request_gate.h"

namespace orvane::httpshell {

// Splits "--listen" text into a loopback address to bind and a port. Only
// 127.0.0.1, ::1 (written [::1]) and localhost are accepted; returns an error
// text otherwise. `name` (when given) is the host name as written ("localhost",
// "127.0.0.1", "::1"): the origin the page uses. An authority is how an origin
// writes it ("localhost:8080", "[::1]:8080"): see formatAuthority.
std::string parseListen(const std::string& text, std::string& host, int& port, std::string* name = nullptr);
std::string formatAuthority(const std::string& host, int port);

// index.html with the bridge script tag at the start of <head>.
std::string injectBridgeTag(std::string_view html);

class Handler final : public http::Handler {
 public:
  explicit Handler(Host& host) : host_(host) {}
  // The names of the listen address as the page's origin writes them (the name
  // it was given, and the address it is bound to); set before serving. Who may
  // reach what is decided by RequestGate (request_gate.h).
  void setAuthorities(std::vector<std::string> authorities);
  void serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) override;

  // What serve() decides from, for the event-driven forwarding (forward_loop.h).
  const RequestGate& gate() const { return gate_; }
  DocumentTickets& documents() { return documents_; }
  Host& host() { return host_; }

 private:
  void serveBridge(const http::Request& request, http::BodySource& body, http::ResponseWriter& out);
  Host& host_;
  RequestGate gate_;
  DocumentTickets documents_;
};

}  // namespace orvane::httpshell
