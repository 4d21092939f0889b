#pragma once
// Serves the console origin: every request of the custom scheme goes to the
// host's Handler on a worker thread; the answer streams back to WebKit.
#include <webkit/webkit.h>

#include <optional>

#include "orvane/http/handler.h"
#include "worker_set.h"

namespace orvane::shell {

struct SchemeServer {
  http::Handler* handler = nullptr;
  WorkerSet* workers = nullptr;
};

// The host's form of a request of the console origin (method, target, headers,
// with `Host` added when WebKit gave none); nothing for any other address.
std::optional<http::Request> consoleRequest(const char* uri, const char* method, SoupMessageHeaders* headers);

// Callback for webkit_web_context_register_uri_scheme; `data` is a SchemeServer
// that lives as long as the process.
void serveSchemeRequest(WebKitURISchemeRequest* request, gpointer data);

}  // namespace orvane::shell
