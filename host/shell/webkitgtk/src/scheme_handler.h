#pragma once
// Serves the console origin: every request of the custom scheme that the gate
// lets through goes to the host's Handler on a worker thread; the answer
// streams back to WebKit.
#include <webkit/webkit.h>

#include <optional>

#include "orvane/http/handler.h"

namespace orvane::shell {

// The host's form of a request of the console origin (method, target, headers,
// with `Host` added when WebKit gave none); nothing for any other address.
std::optional<http::Request> consoleRequest(const char* uri, const char* method, SoupMessageHeaders* headers);

}  // namespace orvane::shell
