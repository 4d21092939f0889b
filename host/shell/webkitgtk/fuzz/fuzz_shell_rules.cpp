// Addresses, bridge messages and download names into the window's rules.
// A console target is always a path with no fragment; a bridge message with a
// wrong or missing token is refused before it is read; a download name is one
// file name (no folder, no control character, never "." or "..") and the
// names taken from answers (Content-Disposition, the target) lead to one too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "download_file.h"
#include "shell_rules.h"

namespace {

using namespace orvane::shell;
constexpr std::string_view kToken = "feedfacefeedfacefeedfacefeedfacefeedfacefeedfacefeedfacefeedface";

void check(bool ok) {
  if (!ok) std::abort();
}

void checkFileName(const std::string& name) {
  check(!name.empty() && name != "." && name != "..");
  check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
  for (char c : name) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  if (auto target = rules::consoleTarget(input)) {
    check(!target->empty() && target->front() == '/' && target->find('#') == std::string::npos);
    check(rules::isConsoleURI(input) && !rules::isForbiddenNavigation(input));
  }

  orvane::BridgeMessage message;
  std::string error = rules::readBridgeMessage(input, kToken, message);
  if (error.empty()) {
    check(input.find(kToken) != std::string_view::npos);  // the token was given
    check(!message.method.empty() && message.args.is_array());
  }
  check(!rules::readBridgeMessage(input, "", message).empty());  // no token: always refused

  checkFileName(rules::safeDownloadName(input));
  checkFileName(rules::safeDownloadName(contentDispositionFileName(input)));
  checkFileName(rules::safeDownloadName(targetFileName(input)));

  // A unique name never takes an existing one.
  std::string name = rules::safeDownloadName(input);
  std::set<std::string> taken{"/d/" + name};
  std::string first = rules::uniqueDownloadPath("/d", name, [&](const std::string& p) { return taken.count(p) > 0; });
  check(first != "/d/" + name && first.rfind("/d/", 0) == 0);
  return 0;
}
