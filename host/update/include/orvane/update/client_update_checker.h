#pragma once
// Release catalogue check and update start. Errors are returned as text that
// goes to the page unchanged.
#include <chrono>
#include <string>
#include <string_view>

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
  // The release base, the client version and the release public key come from
  // the product profile.
  explicit ClientUpdateChecker(std::string catalogURL);
  // Explicit release base (the public download base) and client version;
  // releasePublicKey: the 32 bytes of the Ed25519 key every release must be
  // signed with, or empty to take releases without a signature.
  ClientUpdateChecker(std::string catalogURL, std::string releaseBase, std::string clientVersion,
                      std::string releasePublicKey = {});
  ~ClientUpdateChecker();
  ClientUpdateChecker(const ClientUpdateChecker&) = delete;
  ClientUpdateChecker& operator=(const ClientUpdateChecker&) = delete;

  // On success fills `out` and returns an empty string; else returns the error text.
  // Safe to call from several threads at once.
  std::string check(RunContext& ctx, ClientUpdateInfo& out);
  // Downloads, verifies, prepares and launches the update helper.
  // Returns an empty string on success, else the error text. Refuses before
  // any download when the executable's folder cannot take the new executable
  // (a package install), and, with a release public key, when the release's
  // signature is missing or wrong.
  std::string start(RunContext& ctx);

  const std::string& catalogURL() const { return catalogURL_; }
  const std::string& releaseBase() const { return releaseBase_; }
  const std::string& clientVersion() const { return clientVersion_; }

 private:
  std::string catalogURL_;
  std::string releaseBase_;
  std::string clientVersion_;
  std::string releasePublicKey_;
};

// The update-helper entry, called first by the process entry with the whole
// argument list. `handled` is true when this run was a helper run (the process
// then ends: status 1 with the returned text on the standard error log when it
// is not empty, else status 0). For any other argument list `handled` is false
// and the text is empty.
std::string runHelperEntry(int argc, const char* const* argv, bool& handled);

// Called by a normal run of the client before anything else: when a helper
// is applying an update to this very executable (it holds a lock on its plan
// while it swaps), waits until it is done, at most `limit`, and returns true
// with the executable's path in `installedPath`: the caller then runs
// whatever is installed there now. False at once otherwise.
bool waitForClientUpdateInProgress(std::chrono::milliseconds limit, std::string& installedPath);

// Called by a normal run of the client: removes the temporary folders of
// updates that installed this very executable at this version (archive,
// helper copy and plan; the helper leaves them, since it runs from there).
// Folders of other executables, of other versions and anything not made by an
// update start are left alone. Returns how many folders were removed.
int removeFinishedClientUpdates(std::string_view currentVersion);

}  // namespace orvane::update
