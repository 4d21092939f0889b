// The helper run: plan checks, the swap, and every rollback. The installed
// "client" is a script that records its start in a marker file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "orvane/update/client_update_checker.h"
#include "test_support.h"
#include "update_internal.h"

namespace orvane::update {
namespace {

using namespace std::chrono_literals;

// Fixture for one helper run: a fresh work folder holds the marker, the archive and the plan, and
// a fresh install folder holds an old marker-script client. Each test then watches the marker to
// see which client the helper started.
class HelperRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The marker scripts find their output file through this variable, so every start of a client,
    // old or new, shows up as a line in one file.
    setenv("ORVANE_TEST_MARKER", marker().c_str(), 1);
    // The short pauses keep the tests fast; the retry and wait tests measure their durations
    // against the third value, 300 ms.
    setHelperTimingsForTesting({10ms, 10ms, 300ms});
    // The 0755 mode makes the old client runnable, so a rollback can restart it and it writes
    // "old".
    testing::writeFile(installed(), testing::markerScript("old"), 0755);
    // The default archive is the good case: one regular executable entry at the top level, with
    // the installed file's name.
    writeArchive({{"orvane-client", testing::markerScript("new"), S_IFREG | 0755}});
  }
  void TearDown() override {
    // Both hooks are process-wide, so resetting them keeps one test's timings and fake rename out
    // of the next test.
    setHelperTimingsForTesting({});
    setRenameForTesting(nullptr);
  }

  std::string installed() const { return install / "orvane-client"; }
  std::string marker() const { return work / "marker"; }
  std::string archivePath() const { return work / "update.zip"; }
  void writeArchive(const std::vector<testing::ZipEntry>& entries) { testing::writeZip(archivePath(), entries); }

  // Every call writes to the same path, so each case in a loop replaces the previous case's plan.
  std::string writePlan(const std::string& json) {
    std::string path = work / "plan.json";
    testing::writeFile(path, json, 0600);
    return path;
  }
  // By default the parent pid belongs to a process that has already ended, so the helper need not
  // wait; the wait tests pass a live child instead.
  std::string validPlan(long long parentPid = testing::endedProcessId()) {
    ClientUpdatePlan plan{archivePath(), parentPid, installed(), work.path(), "0.0.3"};
    std::string json;
    encodeClientUpdatePlan(plan, json);
    return writePlan(json);
  }
  // This calls the helper entry in-process with the exact three-argument form, so it must be
  // handled whatever the plan holds. The returned string is the error, and it is empty on success.
  std::string run(const std::string& planPath) {
    const char* argv[] = {"orvane-client-updater", "--apply-client-update", planPath.c_str()};
    bool handled = false;
    std::string err = runHelperEntry(3, argv, handled);
    EXPECT_TRUE(handled);
    return err;
  }
  // The install folder holds only the executable, with this content.
  void expectInstalled(const std::string& content) {
    // The wait allows up to 3 s for a backup or staging entry to disappear after run returns.
    EXPECT_TRUE(testing::waitFor([&] { return testing::listDir(install.path()).size() == 1; }, 3s));
    EXPECT_EQ(testing::listDir(install.path()), std::vector<std::string>{"orvane-client"});
    EXPECT_EQ(testing::readFile(installed()), content);
  }

  testing::TempDir work, install;
};

TEST(HelperEntry, OnlyTheExactHelperFormIsHandled) {
  // Each row misses the helper form in one way: no flag, no plan path, an extra argument, other
  // letter case, or a swapped order.
  const char* other[][4] = {{"c", nullptr, nullptr, nullptr},
                            {"c", "--apply-client-update", nullptr, nullptr},
                            {"c", "--apply-client-update", "/p", "extra"},
                            {"c", "--Apply-Client-Update", "/p", nullptr},
                            {"c", "/p", "--apply-client-update", nullptr}};
  // Each count is the number of non-null entries in its row, as argc would be.
  int counts[] = {1, 2, 4, 3, 3};
  for (int i = 0; i < 5; ++i) {
    // handled starts true, so the check below proves that the entry clears it.
    bool handled = true;
    EXPECT_EQ(runHelperEntry(counts[i], other[i], handled), "");
    // An unclaimed run returns an empty error, so a normal client start goes on.
    EXPECT_FALSE(handled) << i;
  }
}

TEST_F(HelperRun, BadPlansTouchNothingAndStartNothing) {
  struct Case {
    const char* what;
    std::string json;  // empty = no plan file
    std::string want;  // prefix
  } cases[] = {
      {"missing file", "", "读取 Client 升级计划失败: open "},
      {"not JSON", "{", "解析 Client 升级计划失败: "},
      {"parent_pid 0",
       R"({"artifact_path":")" + archivePath() + R"(","parent_pid":0,"target_path":")" + installed() +
           R"(","temp_dir":"/tmp","version":"0.0.3"})",
       "Client 升级计划字段非法"},
      {"no target_path", R"({"artifact_path":")" + archivePath() + R"(","parent_pid":5,"temp_dir":"/tmp"})",
       "Client 升级计划字段非法"},
      {"no artifact_path", R"({"parent_pid":5,"target_path":")" + installed() + R"(","temp_dir":"/tmp"})",
       "Client 升级计划字段非法"},
      {"no temp_dir", R"({"artifact_path":"a","parent_pid":5,"target_path":")" + installed() + R"("})",
       "Client 升级计划字段非法"},
  };
  for (const auto& c : cases) {
    // A missing plan uses a path that is never written, which reaches the open error.
    std::string plan = c.json.empty() ? work / "absent.json" : writePlan(c.json);
    std::string err = run(plan);
    // Only the prefix is compared, because the rest carries system or parser detail.
    EXPECT_EQ(err.substr(0, c.want.size()), c.want) << c.what << ": " << err;
  }
  // The pause gives a wrongly started client time to write the marker before the test checks that
  // it is absent.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(testing::exists(marker()));
  expectInstalled(testing::markerScript("old"));
}

TEST_F(HelperRun, ReplacesTheExecutableAndStartsIt) {
  // A leftover backup folder of an earlier run is removed first.
  ASSERT_EQ(mkdir((installed() + ".previous").c_str(), 0755), 0);
  // The stale file makes the folder non-empty, so a plain rmdir would not remove it.
  testing::writeFile(installed() + ".previous/stale", "x");
  ASSERT_EQ(run(validPlan()), "");
  // Only the new script writes "new", so this proves the helper started the swapped-in executable.
  ASSERT_TRUE(testing::waitForFileContaining(marker(), "new"));
  expectInstalled(testing::markerScript("new"));
  // The mode comes from the archive entry's 0755.
  EXPECT_EQ(testing::fileMode(installed()), 0755u);
  EXPECT_EQ(testing::readFile(marker()), "new\n");
  EXPECT_TRUE(testing::exists(archivePath())) << "the update's own folder is left alone";
}

TEST_F(HelperRun, BadArchivesRestartTheOldClient) {
  struct Case {
    const char* what;
    std::vector<testing::ZipEntry> entries;
    std::string want;
  } cases[] = {
      {"climbing name", {{"orvane-client", "x", S_IFREG | 0755}, {"../evil", "x"}}, "Client 升级包包含非法路径"},
      {"executable in a sub-folder", {{"bin/orvane-client", "x", S_IFREG | 0755}}, "Client 升级包缺少 orvane-client"},
      {"executable in other letter case", {{"ORVANE-CLIENT", "x", S_IFREG | 0755}}, "Client 升级包缺少 orvane-client"},
  };
  for (const auto& c : cases) {
    // Removing the previous case's marker makes the wait below see only this case's restart.
    unlink(marker().c_str());
    writeArchive(c.entries);
    EXPECT_EQ(run(validPlan()), c.want) << c.what;
    EXPECT_TRUE(testing::waitForFileContaining(marker(), "old")) << c.what;
    // A climbing entry must not have written anything into the install folder.
    EXPECT_FALSE(testing::exists(install / "evil")) << c.what;
    expectInstalled(testing::markerScript("old"));
  }
}

TEST_F(HelperRun, NewExecutableThatCannotStartIsRolledBack) {
  // In both modes the swap succeeds but the start fails: a script without the execute bit, or an
  // executable file with bytes the system cannot run. Either way the backup is put back and the
  // old client is started.
  for (unsigned mode : {S_IFREG | 0644u, S_IFREG | 0755u}) {
    unlink(marker().c_str());
    // Not executable, or executable but not a program the system can start.
    writeArchive({{"orvane-client", mode == (S_IFREG | 0644u) ? testing::markerScript("new") : "garbage", mode}});
    std::string err = run(validPlan());
    // rfind with position 0 only looks at the start of the string, so a result of 0 means the
    // error begins with this prefix.
    EXPECT_EQ(err.rfind("启动新 Client 失败，已回滚: ", 0), 0u) << err;
    EXPECT_TRUE(testing::waitForFileContaining(marker(), "old"));
    expectInstalled(testing::markerScript("old"));
  }
}

TEST_F(HelperRun, TargetThatCannotBeMovedFailsAfterTheRetryWindow) {
  const std::string target = installed();
  std::atomic<int> attempts{0};
  // Every attempt to move the target to its backup fails with ETXTBSY, so the helper keeps
  // retrying until its window ends.
  setRenameForTesting([&](const char* from, const char* to) {
    if (target == from) {
      attempts++;
      errno = ETXTBSY;
      return -1;
    }
    return ::rename(from, to);
  });
  auto begin = std::chrono::steady_clock::now();
  std::string err = run(validPlan());
  auto took = std::chrono::steady_clock::now() - begin;
  // The error carries the source, the destination and strerror of the last failure.
  EXPECT_EQ(err, "备份当前 Client 失败: rename " + target + " " + target + ".previous: " + strerror(ETXTBSY));
  EXPECT_GE(took, 300ms);
  // At least five attempts shows that the helper retries rather than stopping at the first busy
  // error.
  EXPECT_GE(attempts.load(), 5);
  EXPECT_TRUE(testing::waitForFileContaining(marker(), "old"));
  expectInstalled(testing::markerScript("old"));
}

TEST_F(HelperRun, TargetFreedWithinTheWindowIsReplaced) {
  const std::string target = installed();
  std::atomic<int> attempts{0};
  setRenameForTesting([&](const char* from, const char* to) {
    // Post-increment fails the calls where the counter is 0, 1 and 2. The fourth call sees 3, is
    // passed to the real rename and still counts, so the total is 4.
    if (target == from && attempts++ < 3) {
      errno = ETXTBSY;
      return -1;
    }
    return ::rename(from, to);
  });
  ASSERT_EQ(run(validPlan()), "");
  EXPECT_EQ(attempts.load(), 4);
  ASSERT_TRUE(testing::waitForFileContaining(marker(), "new"));
  expectInstalled(testing::markerScript("new"));
}

TEST_F(HelperRun, FailedMoveIntoPlacePutsTheOldExecutableBack) {
  const std::string target = installed();
  setRenameForTesting([&](const char* from, const char* to) {
    // Only the move from the staging path onto the target fails, with EXDEV. The backup move
    // before it really happens, so the helper must rename the backup back into place.
    if (target == to && std::string(from).find("/.orvane-client-update-") != std::string::npos) {
      errno = EXDEV;
      return -1;
    }
    return ::rename(from, to);
  });
  std::string err = run(validPlan());
  EXPECT_EQ(err.rfind("安装新 Client 失败: rename ", 0), 0u) << err;
  EXPECT_TRUE(testing::waitForFileContaining(marker(), "old"));
  expectInstalled(testing::markerScript("old"));
}

// A child process standing in for the old client: it ends after `life`.
pid_t startStandIn(std::chrono::milliseconds life) {
  // The child sleeps for its life and exits, while the parent gets its pid.
  pid_t pid = fork();
  if (pid == 0) {
    usleep(static_cast<useconds_t>(life.count() * 1000));
    // _exit skips the parent's atexit handlers and stdio flushing inside the forked child.
    _exit(0);
  }
  return pid;
}

// True when `pid` (a child) has ended, without reaping it.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the ended child unreaped, so its pid stays valid for repeated checks and the
  // later waitpid. With WNOHANG, si_pid stays 0 while the child still runs.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Renaming a running executable never blocks here, so the helper waits for the
// old client itself before it moves the executable (both would otherwise use
// the web data folder at once).
TEST_F(HelperRun, WaitsForTheOldClientToEndBeforeTheSwap) {
  setHelperTimingsForTesting({0ms, 10ms, 5000ms});
  pid_t oldClient = startStandIn(600ms);
  const std::string target = installed();
  std::atomic<int> movedWhileRunning{0};
  setRenameForTesting([&](const char* from, const char* to) {
    if (target == from && !hasEnded(oldClient)) movedWhileRunning++;
    return ::rename(from, to);
  });
  EXPECT_EQ(run(validPlan(oldClient)), "");
  EXPECT_EQ(movedWhileRunning.load(), 0);
  EXPECT_TRUE(hasEnded(oldClient));
  waitpid(oldClient, nullptr, 0);
  ASSERT_TRUE(testing::waitForFileContaining(marker(), "new"));
  expectInstalled(testing::markerScript("new"));
}

TEST_F(HelperRun, OldClientStillRunningAfterTheWindowChangesNothing) {
  // A 10 s life outlives the default 300 ms window.
  pid_t oldClient = startStandIn(10000ms);
  auto begin = std::chrono::steady_clock::now();
  std::string err = run(validPlan(oldClient));
  auto took = std::chrono::steady_clock::now() - begin;
  kill(oldClient, SIGKILL);
  waitpid(oldClient, nullptr, 0);
  EXPECT_EQ(err, "备份当前 Client 失败: the client (process " + std::to_string(oldClient) + ") is still running");
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 5000ms);
  EXPECT_TRUE(testing::waitForFileContaining(marker(), "old"));
  expectInstalled(testing::markerScript("old"));
}

}  // namespace
}  // namespace orvane::update
