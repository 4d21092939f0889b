// Clean-up after a finished update: the new client removes the temporary
// folder the update start made (up to 1 GiB of archive), which the helper
// cannot remove while it runs from it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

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

}  // namespace

int removeFinishedClientUpdates(std::string_view currentVersion) {
  std::string exe, error;
  if (!runningExecutablePath(exe, error)) return 0;
  const std::string tmp = platform::temporaryDirectory();
  DIR* dir = opendir(tmp.c_str());
  if (!dir) return 0;
  int removed = 0;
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
    if (plan.target_path != exe || plan.version != currentVersion ||
        fs::path(plan.temp_dir).lexically_normal() != fs::path(folder).lexically_normal())
      continue;
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ec) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace orvane::update
