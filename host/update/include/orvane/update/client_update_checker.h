#pragma once
// Release catalogue check and update start. Errors are returned as text that
// goes to the page unchanged.
#include <string>

#include "orvane/run_context.h"

namespace orvane::update {

struct ClientUpdateInfo {
  std::string current_version;
  std::string latest_version;
  bool update_available = false;
};

class ClientUpdateChecker {
 public:
  // catalogURL: the release catalogue address (PublicURL("versions.json")).
  explicit ClientUpdateChecker(std::string catalogURL);
  ~ClientUpdateChecker();
  ClientUpdateChecker(const ClientUpdateChecker&) = delete;
  ClientUpdateChecker& operator=(const ClientUpdateChecker&) = delete;

  // On success fills `out` and returns an empty string; else returns the error text.
  std::string check(RunContext& ctx, ClientUpdateInfo& out);
  // Downloads, verifies, prepares and launches the update helper.
  // Returns an empty string on success, else the error text.
  std::string start(RunContext& ctx);

  const std::string& catalogURL() const { return catalogURL_; }

 private:
  std::string catalogURL_;
};

// The update-helper entry, called first by the process entry with the whole
// argument list. `handled` is true when this run was a helper run (the process
// then ends); a non-empty return value is a fatal error.
std::string runHelperEntry(int argc, const char* const* argv, bool& handled);

}  // namespace orvane::update
