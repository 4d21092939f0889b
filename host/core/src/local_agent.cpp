#include "orvane/local_agent.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "orvane/text.h"

namespace orvane::localagent {

namespace {

// Linux has no executable file extensions: a command is found by its plain
// name, and "executable" means a regular file with an execute permission.
bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

nlohmann::json toJSON(const State& state) {
  return {{"connected", state.connected}, {"codex_available", state.codexAvailable}, {"workspace", state.workspace}};
}

bool findExecutable(const std::string& name, const std::string& searchPath) {
  std::string_view rest(searchPath);
  while (true) {
    auto colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    std::string candidate;
    candidate.reserve(dir.size() + name.size() + 2);
    candidate.append(dir.empty() ? std::string_view(".") : dir);  // an empty entry is the current directory
    candidate.push_back('/');
    candidate.append(name);
    if (isExecutableFile(candidate)) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

bool onSearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  return path != nullptr && findExecutable(name, path);
}

void Service::setWorkspace(const std::string& path) {
  std::string trimmed(trimSpace(path));
  std::lock_guard lock(mu_);
  workspace_ = std::move(trimmed);
}

std::string Service::workspace() const {
  std::lock_guard lock(mu_);
  return workspace_;
}

State Service::state() const {
  State s;
  s.codexAvailable = onSearchPath("codex");
  s.workspace = workspace();
  return s;
}

}  // namespace orvane::localagent
