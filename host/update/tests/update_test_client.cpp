// Stand-in client for the update tests. Like the real process entry it hands
// the run to the helper entry first. A normal run appends "started <argv0>"
// <version>" to the file named by ORVANE_TEST_MARKER. ORVANE_TEST_FAST_HELPER=1 shortens
// the helper's waits. "--start-update <catalogue URL> <release base> <installed
// path>" starts an update as the client would (version 0.0.2, `installed path`
// taken as its own executable) and then ends, as the client does.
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
  if (argc == 5 && std::string(argv[1]) == "--start-update") {
    orvane::update::setExecutablePathForTesting(argv[4]);
    orvane::update::ClientUpdateChecker checker(argv[2], argv[3], "0.0.2");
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
  if (const char* marker = std::getenv("ORVANE_TEST_MARKER")) {
    if (FILE* f = std::fopen(marker, "a")) {
      std::fprintf(f, "started %s %s\n", argv[0], std::string(orvane::profile::clientVersion()).c_str());
      std::fclose(f);
    }
  }
  return 0;
}
