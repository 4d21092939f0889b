/*
 * Parses a bridge message from the page into a method name and an argument list, and encodes a
 * call result as a JSON reply with either a result or an error field. A cheap nesting scan runs
 * before the JSON parser, so deeply nested input is refused without being parsed.
 */
#include "orvane/bridge_message.h"

namespace orvane {

bool bridgeNestingWithin(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false, escaped = false;
  // Brackets inside strings are skipped, with backslash escapes respected. A closing bracket at
  // depth 0 is ignored, so malformed text is left for the parser to reject.
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::string parseBridgeMessage(std::string_view text, BridgeMessage& out) {
  if (!bridgeNestingWithin(text)) return "bridge message nests too deeply";
  // The parser is called without exceptions: bad JSON yields a discarded value instead of
  // throwing.
  nlohmann::json msg = nlohmann::json::parse(text, nullptr, false);
  if (msg.is_discarded() || !msg.is_object()) return "bridge message must be a JSON object";
  auto method = msg.find("method");
  if (method == msg.end() || !method->is_string() || method->get_ref<const std::string&>().empty()) {
    return "bridge message needs a method name";
  }
  out.method = method->get<std::string>();
  auto args = msg.find("args");
  // A missing or null args becomes an empty list, so a call without arguments may leave it out.
  if (args == msg.end() || args->is_null()) {
    out.args = nlohmann::json::array();
  } else if (args->is_array()) {
    out.args = *args;
  } else {
    return "bridge message args must be an array";
  }
  return {};
}

std::string encodeBridgeReply(const BridgeResult& result) {
  nlohmann::json reply;
  if (result.ok) {
    reply["result"] = result.value;
  } else {
    reply["error"] = result.error;
  }
  // Invalid UTF-8 in a host text must not make the reply fail.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvane
