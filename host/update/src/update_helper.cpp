// The helper run: a copy of the client started with the update flag and a
// plan path. It waits for the old client to end, unpacks the archive next to
// the installed executable, swaps the executables, starts the new one, and
// rolls back where it can when a step fails.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "orvane/update/client_update_checker.h"
#include "platform.h"
#include "update_internal.h"

namespace orvane::update {
namespace {

std::mutex gSeamMutex;
HelperTimings gTimings;
RenameFunction gRename;

std::string withCause(const char* text, const std::string& cause) { return std::string(text) + ": " + cause; }

// Largest plan file read; a real plan is a few hundred bytes.
constexpr std::size_t kPlanLimit = 1u << 20;

class FolderGuard {
 public:
  explicit FolderGuard(std::string path) : path_(std::move(path)) {}
  ~FolderGuard() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string path_;
};

// Holds an exclusive lock on the plan while the helper swaps the executables:
// a client started meanwhile waits for it (waitForClientUpdateInProgress).
// Without a readable plan there is nothing to hold, and the swap goes on.
class PlanLock {
 public:
  explicit PlanLock(const std::string& planPath) : fd_(open(planPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~PlanLock() { release(); }
  PlanLock(const PlanLock&) = delete;
  PlanLock& operator=(const PlanLock&) = delete;
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace

void setHelperTimingsForTesting(const HelperTimings& timings) {
  std::lock_guard lock(gSeamMutex);
  gTimings = timings;
}

HelperTimings helperTimings() {
  std::lock_guard lock(gSeamMutex);
  return gTimings;
}

void setRenameForTesting(RenameFunction fn) {
  std::lock_guard lock(gSeamMutex);
  gRename = std::move(fn);
}

int renamePath(const char* from, const char* to) {
  RenameFunction fn;
  {
    std::lock_guard lock(gSeamMutex);
    fn = gRename;
  }
  return fn ? fn(from, to) : ::rename(from, to);
}

std::string readClientUpdatePlan(const std::string& path, ClientUpdatePlan& plan) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return withCause("读取 Client 升级计划失败", platform::pathError("open", path, errno));
  std::string body;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      return withCause("读取 Client 升级计划失败", platform::pathError("read", path, err));
    }
    if (n == 0) break;
    body.append(buf, static_cast<size_t>(n));
    if (body.size() > kPlanLimit) {
      close(fd);
      return withCause("读取 Client 升级计划失败", platform::pathError("read", path, EFBIG));
    }
  }
  close(fd);
  if (auto err = decodeClientUpdatePlan(body, plan); !err.empty()) return withCause("解析 Client 升级计划失败", err);
  return {};
}

std::string validateClientUpdatePlan(const ClientUpdatePlan& plan) {
  if (plan.parent_pid <= 0 || plan.target_path.empty() || plan.artifact_path.empty() || plan.temp_dir.empty())
    return "Client 升级计划字段非法";
  return {};
}

std::string renameClientUpdatePathWithRetry(const std::string& from, const std::string& to) {
  const HelperTimings t = helperTimings();
  const auto deadline = std::chrono::steady_clock::now() + t.retryWindow;
  std::string err;
  do {
    if (renamePath(from.c_str(), to.c_str()) == 0) return {};
    err = platform::linkError("rename", from, to, errno);
    std::this_thread::sleep_for(t.retryInterval);
  } while (std::chrono::steady_clock::now() < deadline);
  return err;
}

std::string launchUpdatedClient(const std::string& path) { return platform::launchDetached({path}); }

std::string applyClientUpdate(const ClientUpdatePlan& plan) {
  PlanLock lock(plan.temp_dir + "/" + std::string(kPlanFileName));
  std::this_thread::sleep_for(helperTimings().pause);

  const std::string& target = plan.target_path;
  std::string staging, error;
  if (!platform::makeUniqueDirectory(platform::parentDirectory(target), kStagingDirPrefix, staging, error))
    return withCause("创建 Client 升级 staging 目录失败", error);
  FolderGuard stagingGuard(staging);

  if (auto err = extractClientUpdateZip(plan.artifact_path, staging); !err.empty()) return err;
  std::string replacement;
  if (auto err = findClientUpdateReplacement(staging, replacement); !err.empty()) return err;

  const std::string backup = target + std::string(kBackupSuffix);
  std::error_code ec;
  std::filesystem::remove_all(backup, ec);

  // Renaming a running executable works here, so the old client is waited
  // for: it must not share the web data folder with the new one.
  if (!platform::waitForProcessExit(plan.parent_pid, helperTimings().retryWindow))
    return withCause("备份当前 Client 失败",
                     "the client (process " + std::to_string(plan.parent_pid) + ") is still running");
  if (auto err = renameClientUpdatePathWithRetry(target, backup); !err.empty())
    return withCause("备份当前 Client 失败", err);
  if (renamePath(replacement.c_str(), target.c_str()) != 0) {
    std::string err = platform::linkError("rename", replacement, target, errno);
    renamePath(backup.c_str(), target.c_str());
    return withCause("安装新 Client 失败", err);
  }
  lock.release();  // the new client must not wait for this helper
  if (auto err = launchUpdatedClient(target); !err.empty()) {
    unlink(target.c_str());
    renamePath(backup.c_str(), target.c_str());
    return withCause("启动新 Client 失败，已回滚", err);
  }
  std::filesystem::remove_all(backup, ec);
  return {};
}

std::string runHelperEntry(int argc, const char* const* argv, bool& handled) {
  handled = false;
  if (argc != 3 || argv == nullptr || argv[1] == nullptr || argv[2] == nullptr || argv[1] != kHelperFlag) return {};
  handled = true;
  ClientUpdatePlan plan;
  if (auto err = readClientUpdatePlan(argv[2], plan); !err.empty()) return err;
  if (auto err = validateClientUpdatePlan(plan); !err.empty()) return err;
  if (auto err = applyClientUpdate(plan); !err.empty()) {
    launchUpdatedClient(plan.target_path);  // whatever is installed now; its failure changes nothing
    return err;
  }
  return {};
}

}  // namespace orvane::update
