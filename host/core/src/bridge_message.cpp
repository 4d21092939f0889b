#include "orvane/bridge_message.h"

namespace orvane {

std::string parseBridgeMessage(std::string_view text, BridgeMessage& out) {
  nlohmann::json msg = nlohmann::json::parse(text, nullptr, false);
  if (msg.is_discarded() || !msg.is_object()) return "bridge message must be a JSON object";
  auto method = msg.find("method");
  if (method == msg.end() || !method->is_string() || method->get_ref<const std::string&>().empty()) {
    return "bridge message needs a method name";
  }
  out.method = method->get<std::string>();
  auto args = msg.find("args");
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
