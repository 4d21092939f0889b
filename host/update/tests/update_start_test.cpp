// The update start: download, verification, hand-off to the helper copy; and
// the whole swap done by the launched helper.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "orvane/update/client_update_checker.h"
#include "test_http_server.h"
#include "test_support.h"
#include "update_internal.h"

namespace orvane::update {
namespace {

using testing::TestHttpServer;

// Fixture for a full update start against a local HTTP server. TMPDIR points at a folder the test
// can list, and the installed file is a copy of the built test client, so the helper copy made
// from it really runs.
class ClientUpdateStart : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMPDIR", tmp.path().c_str(), 1);
    setenv("ORVANE_TEST_MARKER", (work / "marker").c_str(), 1);
    // The test client reads this variable and shortens the helper's waits when it runs as the
    // helper.
    setenv("ORVANE_TEST_FAST_HELPER", "1", 1);
    clientBytes = testing::readFile(UPDATE_TEST_CLIENT);
    // An empty read would leave nothing runnable to copy as the helper.
    ASSERT_FALSE(clientBytes.empty());
    testing::writeFile(installed(), clientBytes, 0755);
    // The checker treats the installed copy as its own executable, and this is the file it copies
    // as the helper.
    setExecutablePathForTesting(installed());

    testing::writeZip(work / "release.zip", {{"orvane-client", testing::markerScript("new"), S_IFREG | 0755}});
    archive = testing::readFile(work / "release.zip");
    publish("0.0.3", testing::sha256Hex(archive), "orvane-client-0.0.3-linux-amd64.zip");
  }
  void TearDown() override {
    setExecutablePathForTesting("");
    unsetenv("TMPDIR");
  }

  // Three routes are set: the catalogue, a linux/amd64 manifest for the version, and the archive
  // bytes. Publishing again replaces all three.
  void publish(const std::string& version, const std::string& sha, const std::string& filename) {
    server.set("/r/versions.json", {200, testing::catalogJSON(version)});
    server.set("/r/orvane-client/" + version + "/release.json",
               {200, testing::manifestJSON(version, filename, sha, "linux", "amd64")});
    server.set("/r/orvane-client/" + version + "/" + filename, {200, archive});
  }
  std::string installed() const { return install.path() + "/orvane-client"; }
  std::string start() {
    // The current version is 0.0.2, so the default published 0.0.3 counts as newer.
    ClientUpdateChecker checker(server.url("/r/versions.json"), server.url("/r"), "0.0.2");
    return checker.start(BackgroundContext::instance());
  }

  testing::TempDir tmp, work, install;
  TestHttpServer server;
  std::string clientBytes, archive;
};

TEST_F(ClientUpdateStart, FailuresLeaveNothingOnDisk) {
  const std::string sha = testing::sha256Hex(archive);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string want;
  } cases[] = {
      {"no newer version", [&] { publish("0.0.2", sha, "a.zip"); }, "当前已是最新版本"},
      {"wrong checksum", [&] { publish("0.0.3", std::string(64, '0'), "a.zip"); }, "Client 制品 SHA256 校验失败"},
      {"archive missing on the server",
       [&] {
         publish("0.0.3", sha, "a.zip");
         // The catalogue and manifest stay valid, but the archive route answers 404, so the error
         // carries the status.
         server.set("/r/orvane-client/0.0.3/a.zip", {404, ""});
       },
       "下载 Client 制品失败: HTTP 404"},
      {"archive not offered for this machine",
       [&] {
         // Only the manifest changes, to windows; an archive offered for no matching machine is
         // reported as no update.
         server.set("/r/orvane-client/0.0.3/release.json",
                    {200, testing::manifestJSON("0.0.3", "a.zip", sha, "windows", "amd64")});
       },
       "当前已是最新版本"},
      {"archive one byte over 1 GiB",
       [&] {
         publish("0.0.3", sha, "big.zip");
         // The served body is one byte longer than kArchiveLimit, so writing the download fails.
         server.set("/r/orvane-client/0.0.3/big.zip", {200, "", kArchiveLimit + 1});
       },
       "写入 Client 制品失败"},
  };
  for (const auto& c : cases) {
    c.arrange();
    EXPECT_EQ(start(), c.want) << c.what;
    // An empty TMPDIR shows the temporary update folder was removed on each failure.
    EXPECT_EQ(testing::listDir(tmp.path()), std::vector<std::string>{}) << c.what;
    EXPECT_EQ(testing::readFile(installed()), clientBytes) << c.what;
  }
  EXPECT_FALSE(testing::exists(work / "marker")) << "nothing may be started";
}

TEST_F(ClientUpdateStart, HandsOffToTheHelperWhichSwapsTheExecutable) {
  // The manifest's checksum in upper case is accepted.
  std::string upper = testing::sha256Hex(archive);
  // Only the checksum's letter case changes; the archive bytes stay the same.
  for (char& ch : upper) ch = static_cast<char>(toupper(ch));
  publish("0.0.3", upper, "orvane-client-0.0.3-linux-amd64.zip");

  // Started by a client process that ends right after, as a real client
  // quits: the helper waits for it to end before it swaps the executables.
  pid_t client = -1;
  std::string catalog = server.url("/r/versions.json"), base = server.url("/r"), target = installed();
  const char* argv[] = {UPDATE_TEST_CLIENT, "--start-update", catalog.c_str(), base.c_str(), target.c_str(), nullptr};
  ASSERT_EQ(posix_spawn(&client, UPDATE_TEST_CLIENT, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  // The client ends once the start is done; the helper runs detached, so it may still be working
  // after this wait.
  ASSERT_EQ(waitpid(client, &status, 0), client);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The catalogue once, the manifest twice (check, then start).
  EXPECT_EQ(server.requests("/r/versions.json"), 1);
  EXPECT_EQ(server.requests("/r/orvane-client/0.0.3/release.json"), 2);

  auto dirs = testing::listDir(tmp.path());
  // Exactly one temporary folder shows that the start made one, named with the update prefix.
  ASSERT_EQ(dirs.size(), 1u);
  EXPECT_EQ(dirs[0].rfind("orvane-client-update-", 0), 0u);
  const std::string temp = tmp / dirs[0];
  EXPECT_EQ(testing::fileMode(temp), 0700u);
  EXPECT_EQ(testing::listDir(temp),
            (std::vector<std::string>{"orvane-client-0.0.3-linux-amd64.zip", "orvane-client-updater", "plan.json"}));
  EXPECT_EQ(testing::fileMode(temp + "/orvane-client-0.0.3-linux-amd64.zip"), 0600u);
  EXPECT_EQ(testing::fileMode(temp + "/orvane-client-updater"), 0700u);
  EXPECT_EQ(testing::fileMode(temp + "/plan.json"), 0600u);
  // The helper is a byte copy of the installed executable.
  EXPECT_EQ(testing::readFile(temp + "/orvane-client-updater"), clientBytes);
  EXPECT_EQ(testing::readFile(temp + "/orvane-client-0.0.3-linux-amd64.zip"), archive);
  nlohmann::ordered_json expected;
  expected["artifact_path"] = temp + "/orvane-client-0.0.3-linux-amd64.zip";
  // The plan names the spawned client's pid, which is the process the helper waits for.
  expected["parent_pid"] = static_cast<long long>(client);
  expected["target_path"] = installed();
  expected["temp_dir"] = temp;
  expected["version"] = "0.0.3";
  // ordered_json keeps insertion order, so the compact dump matches the exact plan bytes only if
  // the fields are written in this order.
  EXPECT_EQ(testing::readFile(temp + "/plan.json"), expected.dump());

  // The helper (the copy, started detached) installs and starts the new executable.
  ASSERT_TRUE(testing::waitForFileContaining(work / "marker", "new"));
  EXPECT_EQ(testing::readFile(installed()), testing::markerScript("new"));
  EXPECT_TRUE(testing::waitFor([&] { return testing::listDir(install.path()).size() == 1; }))
      << "no backup or staging left";
  EXPECT_EQ(testing::listDir(install.path()), std::vector<std::string>{"orvane-client"});
  EXPECT_EQ(testing::readFile(work / "marker"), "new\n");
}

// The helper runs from the update's temporary folder and cannot remove it; the
// client it installed does, at its start, and touches nothing else.
TEST_F(ClientUpdateStart, NewClientRemovesWhatItsFinishedUpdateLeft) {
  // Each fake folder gets a helper file and, when a version is given, a plan naming a target and
  // version.
  auto makeFolder = [&](const std::string& name, const std::string& target, const std::string& version) {
    const std::string folder = tmp / name;
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
    testing::writeFile(folder + "/orvane-client-updater", "x", 0700);
    if (!version.empty()) {
      ClientUpdatePlan plan{folder + "/a.zip", 42, target, folder, version};
      std::string json;
      encodeClientUpdatePlan(plan, json);
      testing::writeFile(folder + "/plan.json", json, 0600);
    }
    return folder;
  };
  struct Case {
    const char* what;
    std::string folder;
    bool removed;
  } cases[] = {
      {"finished update to this executable and version",
       makeFolder("orvane-client-update-done01", installed(), "0.0.3"), true},
      {"update to another version (still running, or rolled back)",
       makeFolder("orvane-client-update-next01", installed(), "0.0.4"), false},
      {"update of another installation", makeFolder("orvane-client-update-else01", "/opt/other/orvane-client", "0.0.3"),
       false},
      {"no plan", makeFolder("orvane-client-update-bare01", installed(), ""), false},
      {"not an update folder", makeFolder("orvane-client-other", installed(), "0.0.3"), false},
  };
  // Exactly one folder matches the update prefix, this executable's target and version 0.0.3, so
  // only that folder is removed.
  EXPECT_EQ(removeFinishedClientUpdates("0.0.3"), 1);
  for (const auto& c : cases) EXPECT_EQ(!testing::exists(c.folder), c.removed) << c.what;
}

}  // namespace
}  // namespace orvane::update
