/*
 * Starts orvane-host-http as a child with --listen, plus --forward-loops when given. Reads the
 * first line the child writes to stdout and takes the origin from its "listening" field. call
 * posts a bridge request from that origin, and stop or the destructor signals and reaps the child.
 */
#pragma once
// orvane-host-http as a child process on a loopback address, for the tests.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "support.h"

namespace orvane {

struct HostProcess {
  pid_t pid = -1;
  std::string origin;  // http://127.0.0.1:PORT
  std::string firstLine;

  // `loops`: the event loops for the /api/ path (--forward-loops), when given.
  explicit HostProcess(const std::string& listen, const char* loops = nullptr) {
    int out[2];
    if (::pipe(out) != 0) std::abort();
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      if (loops) {
        ::execl(ORVANE_HOST_HTTP, ORVANE_HOST_HTTP, "--listen", listen.c_str(), "--forward-loops", loops,
                static_cast<char*>(nullptr));
      }
      ::execl(ORVANE_HOST_HTTP, ORVANE_HOST_HTTP, "--listen", listen.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // Reads one byte at a time up to the first newline, so nothing past that line is consumed. A
    // child that ends without writing leaves firstLine empty.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') firstLine.push_back(c);
    ::close(out[0]);
    auto j = nlohmann::json::parse(firstLine, nullptr, false);
    if (j.is_object() && j.contains("listening")) origin = j["listening"];
  }
  int stop(int sig = SIGTERM) {
    if (pid <= 0) return -1;
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    // A death by signal is reported as 128 plus the signal number.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ~HostProcess() { stop(SIGKILL); }
  std::string authority() const { return origin.substr(7); }

  test::ClientReply call(const std::string& method, const nlohmann::json& args) const {
    std::string body = nlohmann::json{{"method", method}, {"args", args}}.dump();
    return test::fetch("POST", origin + "/__orvane/bridge", {"Origin: " + origin, "Content-Type: application/json"},
                       &body);
  }
};

}  // namespace orvane
