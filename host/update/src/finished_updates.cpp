// What a normal start does about updates of its own executable: it waits
// while a helper is applying one (then runs whatever is installed), and it
// removes the temporary folder a finished update made (up to 1 GiB of
// archive), which the helper cannot remove while it runs from it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "orvane/update/client_update_checker.h"
#include "platform.h"
#include "update_internal.h"

namespace orvane::update {
namespace {

// A plan is a few hundred bytes; anything longer is not one.
constexpr std::size_t kPlanReadLimit = 64 * 1024;

bool readSmallFile(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char buf[4096];
  bool ok = true;
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > kPlanReadLimit) {
      ok = false;
      break;
    }
  }
  close(fd);
  return ok;
}

// Calls `each` with the folder and plan of every update start in the
// temporary folder that targets `exe`: real folders of this user (never
// through a link) whose plan names the folder itself.
void forEachUpdateOf(const std::string& exe,
                     const std::function<void(const std::string& folder, const ClientUpdatePlan& plan)>& each) {
  const std::string tmp = platform::temporaryDirectory();
  DIR* dir = opendir(tmp.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string_view name(e->d_name);
    if (!name.starts_with(kTempDirPrefix)) continue;
    const std::string folder = tmp + "/" + std::string(name);
    struct stat st {};
    // Only real folders of this user (never through a link).
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    std::string text;
    ClientUpdatePlan plan;
    if (!readSmallFile(folder + "/" + std::string(kPlanFileName), text) || !decodeClientUpdatePlan(text, plan).empty())
      continue;
    namespace fs = std::filesystem;
    if (plan.target_path != exe || fs::path(plan.temp_dir).lexically_normal() != fs::path(folder).lexically_normal())
      continue;
    each(folder, plan);
  }
  closedir(dir);
}

// True while another process holds the helper's lock on the plan.
bool planLocked(const std::string& folder) {
  int fd = open((folder + "/" + std::string(kPlanFileName)).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool locked = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return locked;
}

}  // namespace

bool waitForClientUpdateInProgress(std::chrono::milliseconds limit, std::string& installedPath) {
  std::string exe, error;
  if (!runningExecutablePath(exe, error)) return false;
  std::vector<std::string> busy;
  forEachUpdateOf(exe, [&](const std::string& folder, const ClientUpdatePlan&) {
    if (planLocked(folder)) busy.push_back(folder);
  });
  if (busy.empty()) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (const auto& folder : busy) {
    while (planLocked(folder) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  installedPath = exe;
  return true;
}

int removeFinishedClientUpdates(std::string_view currentVersion) {
  std::string exe, error;
  if (!runningExecutablePath(exe, error)) return 0;
  int removed = 0;
  forEachUpdateOf(exe, [&](const std::string& folder, const ClientUpdatePlan& plan) {
    if (plan.version != currentVersion) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!ec) ++removed;
  });
  return removed;
}

}  // namespace orvane::update
