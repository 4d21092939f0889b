// Request targets into the console handler with no server configured: the
// answer is a file of the tree, or the proxy's own 404 / 503, never anything
// else; tree paths never hold "..", ".", empty segments, NUL or "\".
// Also bridge message texts into the parser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "orvane/assets.h"
#include "orvane/bridge_message.h"
#include "orvane/host.h"

namespace {

struct Sink final : orvane::http::ResponseWriter {
  int status = 0;
  void start(int s, const orvane::http::Headers&) override { status = s; }
  bool write(const char*, std::size_t) override { return true; }
  void finish() override {}
};

struct NoBody final : orvane::http::BodySource {
  long read(char*, std::size_t) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static orvane::Host host;
  std::string input(reinterpret_cast<const char*>(data), size);

  std::string path;
  if (orvane::assets::targetToPath(input, path)) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos ||
        path.find('\\') != std::string::npos || path.find("//") != std::string::npos ||
        path.find("/../") != std::string::npos || path.find("/./") != std::string::npos || path.ends_with("/..") ||
        path.ends_with("/.") || path.ends_with("/")) {
      std::abort();
    }
  }

  for (const char* method : {"GET", "POST"}) {
    Sink out;
    NoBody body;
    host.consoleHandler().serve(orvane::http::Request{method, input, {}}, body, out);
    bool isFile = std::string(method) == "GET" && out.status == 200;
    if (!isFile && out.status != 404 && out.status != 503) std::abort();
  }

  orvane::BridgeMessage msg;
  if (orvane::parseBridgeMessage(input, msg).empty() && (msg.method.empty() || !msg.args.is_array())) std::abort();
  return 0;
}
