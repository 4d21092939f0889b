// orvane-host-http --listen 127.0.0.1:PORT [--forward-loops N]
// Serves the console, its /api/ forwarding and the page bridge on a loopback
// address. Prints {"listening":"http://HOST:PORT"} as the first line, then runs
// until SIGINT or SIGTERM (or a quit request after an update start).
// --forward-loops: event loops for the /api/ path (forward_loop.h), one per
// core by default; 0 serves everything on the workers.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "forward_loop.h"
#include "http_shell.h"
#include "orvane/host.h"
#include "orvane/http/server.h"

namespace {

// The event loops for the /api/ path: one per core unless told.
long defaultForwardLoops() { return std::clamp<long>(std::thread::hardware_concurrency(), 1, 8); }

class SignalContext final : public orvane::RunContext {
 public:
  bool cancelled() const override { return quitting.load(); }
  void requestQuit() override {
    quitting = true;
    ::kill(::getpid(), SIGTERM);
  }
  std::atomic<bool> quitting{false};
};

}  // namespace

int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:0";
  long loops = defaultForwardLoops();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    char* end = nullptr;
    if (arg == "--listen" && i + 1 < argc) {
      listen = argv[++i];
    } else if (arg.rfind("--listen=", 0) == 0) {
      listen = arg.substr(9);
    } else if (arg == "--forward-loops" && i + 1 < argc && (loops = std::strtol(argv[++i], &end, 10), *end == '\0') &&
               loops >= 0 && loops <= 64) {
    } else {
      std::fprintf(stderr, "usage: %s [--listen 127.0.0.1:PORT] [--forward-loops 0-64]\n", argv[0]);
      return 2;
    }
  }
  std::string host, name;
  int port = 0;
  if (auto err = orvane::httpshell::parseListen(listen, host, port, &name); !err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }

  // Every thread started from here on leaves these signals to sigwait below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  static orvane::Host app;
  static SignalContext ctx;
  orvane::httpshell::Handler handler(app);
  orvane::http::Server server(handler);
  if (auto err = server.listen(host, port); !err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  std::string authority = orvane::httpshell::formatAuthority(name, server.port());
  handler.setAuthorities({authority, orvane::httpshell::formatAuthority(host, server.port())});
  app.app().setRunContext(&ctx);  // start-up hook: the run is ready
  std::unique_ptr<orvane::httpshell::ForwardLoops> forwarding;
  if (loops > 0) forwarding = std::make_unique<orvane::httpshell::ForwardLoops>(handler, server, loops);
  server.start();
  if (forwarding) forwarding->start();
  std::printf("%s\n", nlohmann::json{{"listening", "http://" + authority}}.dump().c_str());
  std::fflush(stdout);

  int sig = 0;
  sigwait(&signals, &sig);
  ctx.quitting = true;
  server.stop();
  std::fflush(stdout);
  // Requests still waiting on a slow server hold no state worth closing.
  std::_Exit(0);
}
