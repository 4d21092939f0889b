#pragma once
// The wire form of a bridge call shared by the shells: the page sends
// {"method": "...", "args": [...]} and gets {"result": ...} or {"error": "..."}.
#include <string>
#include <string_view>

#include "orvane/bridge_call.h"

namespace orvane {

// Answered by the shell itself (the window runtime), never by App.
inline constexpr const char* kWindowIsFullscreen = "WindowIsFullscreen";

// Deepest nesting of arrays and objects a message may have (the message object
// counts as one); deeper messages are refused before they are parsed.
inline constexpr std::size_t kMaxBridgeNesting = 32;

struct BridgeMessage {
  std::string method;
  nlohmann::json args = nlohmann::json::array();
};

// True when arrays and objects in the JSON text nest no deeper than `limit`.
// Looks at the text only, so it is safe before anything is parsed or copied (a
// deep value would exhaust the stack of the recursive copy, comparison and
// output of a parsed document).
bool bridgeNestingWithin(std::string_view text, std::size_t limit = kMaxBridgeNesting);

// Parses the message text (refusing deep nesting first); returns an error text, or empty on success.
std::string parseBridgeMessage(std::string_view text, BridgeMessage& out);
// The reply text for a result.
std::string encodeBridgeReply(const BridgeResult& result);

}  // namespace orvane
