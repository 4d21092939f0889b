#pragma once
// The local agent state that the page reads: whether `codex` is installed and
// the workspace folder the page last set.
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace orvane::localagent {

struct State {
  bool connected = false;  // the host keeps no connection to a local agent
  bool codexAvailable = false;
  std::string workspace;
};
nlohmann::json toJSON(const State& state);

// True when an executable regular file named `name` is found on `searchPath`
// (a PATH value: ":"-separated, an empty entry means the current directory).
bool findExecutable(const std::string& name, const std::string& searchPath);
// findExecutable on the process's PATH now (unset PATH finds nothing).
bool onSearchPath(const std::string& name);

class Service {
 public:
  // Trims blanks from both ends and stores the result (also when empty).
  void setWorkspace(const std::string& path);
  std::string workspace() const;
  // Looks up codex now; nothing is cached.
  State state() const;

 private:
  mutable std::mutex mu_;
  std::string workspace_;
};

}  // namespace orvane::localagent
