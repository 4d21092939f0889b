// Request targets into the forwarding's URL building, and bridge message texts
// into the parser. A forwarded URL always stays on the base's server under its
// path followed by /api/, with no dot segment (in any spelling) and no
// fragment; a parsed message has a method, a list of arguments and a bounded
// nesting, and its reply can be written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orvane/api_proxy.h"
#include "orvane/bridge_message.h"

namespace {

bool isDotSegment(std::string seg) {
  for (auto& c : seg) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return seg == "." || seg == ".." || seg == "%2e" || seg == "%2e%2e" || seg == ".%2e" || seg == "%2e.";
}

void checkForwarded(const std::string& base, const std::string& prefix, const std::string& target) {
  std::string url = orvane::forwardingURL(base, target);
  if (url.empty()) return;
  if (url.rfind(prefix, 0) != 0 || url.find('#') != std::string::npos) std::abort();
  std::string_view path(url);
  path = path.substr(prefix.size() - 5);  // from "/api/"
  path = path.substr(0, path.find('?'));
  for (std::size_t start = 1; start <= path.size();) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (isDotSegment(std::string(path.substr(start, end - start)))) std::abort();
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);

  checkForwarded("http://h.example:8080/prefix?k=v", "http://h.example:8080/prefix/api/", input);
  checkForwarded(" https://h.example// ", "https://h.example/api/", input);
  checkForwarded("http://127.0.0.1:1/a/b/", "http://127.0.0.1:1/a/b/api/", input);

  orvane::BridgeMessage msg;
  if (orvane::parseBridgeMessage(input, msg).empty()) {
    if (msg.method.empty() || !msg.args.is_array() || !orvane::bridgeNestingWithin(input)) std::abort();
    orvane::encodeBridgeReply(orvane::BridgeResult{true, msg.args, {}});
  }
  return 0;
}
