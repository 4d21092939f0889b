#pragma once
// The wire form of a bridge call shared by the shells: the page sends
// {"method": "...", "args": [...]} and gets {"result": ...} or {"error": "..."}.
#include <string>
#include <string_view>

#include "orvane/bridge_call.h"

namespace orvane {

// Answered by the shell itself (the window runtime), never by App.
inline constexpr const char* kWindowIsFullscreen = "WindowIsFullscreen";

struct BridgeMessage {
  std::string method;
  nlohmann::json args = nlohmann::json::array();
};

// Parses the message text; returns an error text, or empty on success.
std::string parseBridgeMessage(std::string_view text, BridgeMessage& out);
// The reply text for a result.
std::string encodeBridgeReply(const BridgeResult& result);

}  // namespace orvane
