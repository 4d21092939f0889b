// Placeholder until the self-update lands: every call reports that updates are
// unavailable, and no run is a helper run.
#include "orvane/update/client_update_checker.h"

namespace orvane::update {

ClientUpdateChecker::ClientUpdateChecker(std::string catalogURL) : catalogURL_(std::move(catalogURL)) {}
ClientUpdateChecker::~ClientUpdateChecker() = default;

std::string ClientUpdateChecker::check(RunContext&, ClientUpdateInfo&) { return "client update is not available in this build"; }
std::string ClientUpdateChecker::start(RunContext&) { return "client update is not available in this build"; }

std::string runHelperEntry(int, const char* const*, bool& handled) {
  handled = false;
  return {};
}

}  // namespace orvane::update
