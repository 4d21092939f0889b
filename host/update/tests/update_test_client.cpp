// Stand-in client for the update tests. Like the real process entry it hands
// the run to the helper entry first. A normal run appends "started <argv0>"
// <version>" to the file named by ORVANE_TEST_MARKER. ORVANE_TEST_FAST_HELPER=1 shortens
// the helper's waits; ORVANE_TEST_HELPER_PAUSE_MS then sets its first pause.
// A normal run waits for an update being applied to it and runs the installed
// executable then, as the real one does. "--start-update <catalogue URL> <release base> <installed
// path> [<release public key, hex>]" starts an update as the client would
// (version 0.0.2, `installed path` taken as its own executable, releases
// checked against the key when one is given) and then ends, as the client does.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orvane/product_profile.h"
#include "orvane/update/client_update_checker.h"
#include "update_internal.h"

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  if (const char* fast = std::getenv("ORVANE_TEST_FAST_HELPER"); fast && fast[0] == '1')
    orvane::update::setHelperTimingsForTesting({50ms, 20ms, 500ms});
  if (const char* pause = std::getenv("ORVANE_TEST_HELPER_PAUSE_MS"))
    orvane::update::setHelperTimingsForTesting({std::chrono::milliseconds(std::atoi(pause)), 20ms, 500ms});
  if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--start-update") {
    orvane::update::setExecutablePathForTesting(argv[4]);
    std::string key;
    for (const char* hex = argc == 6 ? argv[5] : ""; hex[0] && hex[1]; hex += 2)
      key += static_cast<char>(std::stoi(std::string(hex, 2), nullptr, 16));
    orvane::update::ClientUpdateChecker checker(argv[2], argv[3], "0.0.2", key);
    std::string err = checker.start(orvane::BackgroundContext::instance());
    if (!err.empty()) std::fprintf(stderr, "%s\n", err.c_str());
    return err.empty() ? 0 : 1;
  }
  bool handled = false;
  std::string err = orvane::update::runHelperEntry(argc, argv, handled);
  if (handled) {
    if (!err.empty()) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 1;
    }
    return 0;
  }
  if (std::string installed; orvane::update::waitForClientUpdateInProgress(std::chrono::seconds(30), installed)) {
    execv(installed.c_str(), argv);
    return 1;
  }
  if (const char* marker = std::getenv("ORVANE_TEST_MARKER")) {
    if (FILE* f = std::fopen(marker, "a")) {
      std::fprintf(f, "started %s %s\n", argv[0], std::string(orvane::profile::clientVersion()).c_str());
      std::fclose(f);
    }
  }
  return 0;
}
