#pragma once
// The console origin over loopback HTTP: the core's handler plus the page
// bridge (script and call endpoint) and the script tag in index.html.
#include <string>

#include "orvane/host.h"

namespace orvane::httpshell {

// Splits "--listen" text into a loopback host and port. Only 127.0.0.1, ::1
// (written [::1]) and localhost are accepted; returns an error text otherwise.
// `authority` is how the origin is written ("127.0.0.1:8080", "[::1]:8080")
// once the port is known: call formatAuthority then.
std::string parseListen(const std::string& text, std::string& host, int& port);
std::string formatAuthority(const std::string& host, int port);

// index.html with the bridge script tag at the start of <head>.
std::string injectBridgeTag(std::string_view html);

class Handler final : public http::Handler {
 public:
  explicit Handler(Host& host) : host_(host) {}
  // The listen address as the page's origin names it; set before serving.
  void setAuthority(std::string authority) { authority_ = std::move(authority); }
  void serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) override;

 private:
  void serveBridge(const http::Request& request, http::BodySource& body, http::ResponseWriter& out);
  Host& host_;
  std::string authority_;
};

}  // namespace orvane::httpshell
