// Updates the client refuses before it downloads anything: releases whose
// signature is missing or wrong (in a build with a release public key), and an
// executable whose folder cannot take the new one; and a start of the client
// while the helper applies an update. Each run is the stand-in client's, as
// the real client would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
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

// The artifact name most cases publish, and the default file that expectNothingDone checks was
// never requested.
const std::string kFile = "orvane-client-0.0.3-linux-amd64.zip";

// A throwaway Ed25519 key pair, made for one test.
class SigningKey {
 public:
  // If context creation or key generation fails, key_ stays null and ok() is false. SetUp asserts
  // ok() before any test uses the key.
  SigningKey() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (ctx && EVP_PKEY_keygen_init(ctx) == 1) EVP_PKEY_keygen(ctx, &key_);
    EVP_PKEY_CTX_free(ctx);
  }
  // EVP_PKEY_free accepts null, so a failed generation is still freed without harm.
  ~SigningKey() { EVP_PKEY_free(key_); }
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  bool ok() const { return key_ != nullptr; }
  // Returns the 32-byte raw public key as 64 lowercase hex digits, the form startArgs passes to
  // the client. On failure it returns an empty string.
  std::string publicHex() const {
    unsigned char raw[32];
    size_t len = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key_, raw, &len) != 1) return {};
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Each byte becomes two digits, high nibble first. For example, 0x3f becomes "3f".
    for (size_t i = 0; i < len; ++i) (out += digits[raw[i] >> 4]) += digits[raw[i] & 15];
    return out;
  }
  // Base64 signature of the release text for this version and artifact.
  std::string sign(const std::string& version, const std::string& filename, const std::string& sha256) const {
    // The signed text comes from releaseSignatureMessage, so the signature covers version,
    // filename and checksum for linux/amd64. Changing any of them breaks verification.
    ReleaseArtifact a{"linux", "amd64", filename, sha256, ""};
    const std::string message = releaseSignatureMessage(version, a);
    unsigned char sig[64];
    size_t len = sizeof sig;
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    // Ed25519 signs in one shot with no digest, so the digest argument is null and a 64-byte
    // buffer holds the whole signature.
    bool ok =
        md && EVP_DigestSignInit(md, nullptr, nullptr, nullptr, key_) == 1 &&
        EVP_DigestSign(md, sig, &len, reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(md);
    if (!ok) return {};
    // Base64 of 64 bytes is 22 groups of 4, that is 88 characters ending in "==". The 89th byte
    // takes the terminating NUL that EVP_EncodeBlock writes.
    unsigned char text[89];
    int n = EVP_EncodeBlock(text, sig, static_cast<int>(len));
    return std::string(reinterpret_cast<char*>(text), static_cast<size_t>(n));
  }

 private:
  EVP_PKEY* key_ = nullptr;
};

struct Outcome {
  int status = -1;  // exit status, or -1 when it did not end normally
  std::string err;  // its standard error
};

class UpdateGuards : public ::testing::Test {
 protected:
  // TMPDIR points the client's temporary folders at tmp, so tests can see what was left behind.
  // The spawned client inherits these variables. The installed executable is a copy of the test
  // client. The release archive holds a script the later checks expect to add one "new" line to
  // the marker on each run, and sha is the SHA-256 of the archive bytes.
  void SetUp() override {
    ASSERT_TRUE(key.ok() && otherKey.ok());
    setenv("TMPDIR", tmp.path().c_str(), 1);
    setenv("ORVANE_TEST_MARKER", (work / "marker").c_str(), 1);
    setenv("ORVANE_TEST_FAST_HELPER", "1", 1);
    clientBytes = testing::readFile(UPDATE_TEST_CLIENT);
    ASSERT_FALSE(clientBytes.empty());
    testing::writeFile(installed(), clientBytes, 0755);
    testing::writeZip(work / "release.zip", {{"orvane-client", testing::markerScript("new"), S_IFREG | 0755}});
    archive = testing::readFile(work / "release.zip");
    sha = testing::sha256Hex(archive);
  }
  // Only TMPDIR is removed, so the other variables stay set for later tests in the same process.
  void TearDown() override { unsetenv("TMPDIR"); }

  // Publishes 0.0.3 with a manifest whose artifact is `artifact` (os and arch added).
  void publish(nlohmann::json artifact, const std::string& version = "0.0.3") {
    artifact["os"] = "linux";
    artifact["arch"] = "amd64";
    nlohmann::json manifest = {{"schema", "orvane.client-release/v1"}, {"version", version}, {"artifacts", {artifact}}};
    server.set("/r/versions.json", {200, testing::catalogJSON(version)});
    server.set("/r/orvane-client/" + version + "/release.json", {200, manifest.dump()});
    server.set("/r/orvane-client/" + version + "/" + artifact["filename"].get<std::string>(), {200, archive});
  }
  std::string installed() const { return install.path() + "/orvane-client"; }

  // Runs `argv` with its standard error in a file, and waits for it.
  Outcome run(const std::vector<std::string>& argv) {
    // Standard error goes to a file through a spawn file action on descriptor 2, and the child
    // gets this process's environment. posix_spawnp searches PATH, which matters for "unshare". A
    // failed spawn returns status -1 and empty err.
    const std::string errPath = work / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    Outcome r;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    int status = 0;
    // A child killed by a signal leaves status at -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.err = testing::readFile(errPath);
    while (!r.err.empty() && r.err.back() == '\n') r.err.pop_back();
    return r;
  }
  // The client is started as: --start-update, catalogue URL, release base URL, installed path,
  // then the public key only when one is given. No key means a build without a release public key.
  std::vector<std::string> startArgs(const std::string& publicKeyHex) {
    std::vector<std::string> argv = {UPDATE_TEST_CLIENT, "--start-update", server.url("/r/versions.json"),
                                     server.url("/r"), installed()};
    if (!publicKeyHex.empty()) argv.push_back(publicKeyHex);
    return argv;
  }
  // Nothing was downloaded, kept or started, and the installed client is the old one.
  void expectNothingDone(const std::string& what, const std::string& filename = kFile) {
    // Request counts are per path, so this checks only the named archive was never fetched. TMPDIR
    // must be empty, meaning no temporary folder was left behind.
    EXPECT_EQ(server.requests("/r/orvane-client/0.0.3/" + filename), 0) << what;
    EXPECT_EQ(testing::listDir(tmp.path()), std::vector<std::string>{}) << what;
    EXPECT_EQ(testing::listDir(install.path()), std::vector<std::string>{"orvane-client"}) << what;
    EXPECT_EQ(testing::readFile(installed()), clientBytes) << what;
    EXPECT_FALSE(testing::exists(work / "marker")) << what;
  }

  SigningKey key, otherKey;
  testing::TempDir tmp, work, install;
  TestHttpServer server;
  std::string clientBytes, archive, sha;
};

TEST_F(UpdateGuards, SignedBuildRefusesReleasesWithoutAGoodSignature) {
  // Signature over the real version, name and checksum, with the key the client is started with.
  const std::string good = key.sign("0.0.3", kFile, sha);
  ASSERT_EQ(good.size(), kSignatureTextLength);
  std::string flipped = good;
  // Index 10 is replaced by another base64 character, so the text stays well-formed but decodes to
  // different bytes.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  struct Case {
    const char* what;
    nlohmann::json artifact;
    std::string version;
    std::string want;
  } cases[] = {
      {"no signature", {{"filename", kFile}, {"sha256", sha}}, "0.0.3", "Client 发布制品缺少签名，已拒绝升级"},
      {"null signature",
       {{"filename", kFile}, {"sha256", sha}, {"signature", nullptr}},
       "0.0.3",
       "Client 发布制品缺少签名，已拒绝升级"},
      {"signed with another key",
       {{"filename", kFile}, {"sha256", sha}, {"signature", otherKey.sign("0.0.3", kFile, sha)}},
       "0.0.3",
       "Client 发布签名校验失败，已拒绝升级"},
      {"signature of another archive",
       {{"filename", kFile}, {"sha256", sha}, {"signature", key.sign("0.0.3", kFile, std::string(64, 'a'))}},
       "0.0.3",
       "Client 发布签名校验失败，已拒绝升级"},
      {"file name edited after signing",
       {{"filename", "renamed.zip"}, {"sha256", sha}, {"signature", good}},
       "0.0.3",
       "Client 发布签名校验失败，已拒绝升级"},
      {"an older signed release offered as a newer version",
       {{"filename", kFile}, {"sha256", sha}, {"signature", key.sign("0.0.1", kFile, sha)}},
       "0.0.3",
       "Client 发布签名校验失败，已拒绝升级"},
      {"one character of the signature changed",
       {{"filename", kFile}, {"sha256", sha}, {"signature", flipped}},
       "0.0.3",
       "Client 发布签名校验失败，已拒绝升级"},
      {"signature one byte short",
       {{"filename", kFile}, {"sha256", sha}, {"signature", good.substr(0, 84) + "=="}},
       "0.0.3",
       "Client 发布制品签名格式非法，已拒绝升级"},
      {"signature not base64",
       {{"filename", kFile}, {"sha256", sha}, {"signature", std::string(86, '*') + "=="}},
       "0.0.3",
       "Client 发布制品签名格式非法，已拒绝升级"},
      {"signature in URL-safe base64",
       {{"filename", kFile}, {"sha256", sha}, {"signature", std::string(86, '-') + "=="}},
       "0.0.3",
       "Client 发布制品签名格式非法，已拒绝升级"},
  };
  for (const auto& c : cases) {
    publish(c.artifact, c.version);
    Outcome r = run(startArgs(key.publicHex()));
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.want) << c.what;
    expectNothingDone(c.what, c.artifact["filename"].get<std::string>());
  }
}

TEST_F(UpdateGuards, SignedBuildInstallsAWellSignedRelease) {
  // White space around the signature is taken away like around the other fields.
  publish({{"filename", kFile}, {"sha256", sha}, {"signature", " " + key.sign("0.0.3", kFile, sha) + "\n"}});
  Outcome r = run(startArgs(key.publicHex()));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(testing::waitForFileContaining(work / "marker", "new"));
  EXPECT_EQ(testing::readFile(installed()), testing::markerScript("new"));
}

TEST_F(UpdateGuards, BuildWithoutAKeyIgnoresSignatures) {
  // Without a key the signature field is not inspected, so even text that is not base64 passes.
  publish({{"filename", kFile}, {"sha256", sha}, {"signature", "not a signature"}});
  Outcome r = run(startArgs(""));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(testing::waitForFileContaining(work / "marker", "new"));
  EXPECT_EQ(testing::readFile(installed()), testing::markerScript("new"));
}

TEST_F(UpdateGuards, ReadOnlyInstallFolderPointsToThePackageOrDownload) {
  publish({{"filename", kFile}, {"sha256", sha}});
  std::vector<std::string> argv = startArgs("");
  // Root ignores folder permissions, so as root the folder is bind-mounted onto itself and
  // remounted read-only inside a private mount namespace. The test is skipped when unshare cannot
  // create one.
  if (geteuid() == 0) {
    // Permissions do not stop root: the folder becomes a read-only mount in a
    // mount namespace of the stand-in's own.
    if (run({"unshare", "-m", "true"}).status != 0) GTEST_SKIP() << "running as root without mount namespaces";
    // In the sh script, $0 is "sh" and $1 is the install folder. After both mounts, shift drops
    // the folder, and exec runs the remaining arguments, which are the client command line.
    argv.insert(argv.begin(), {"unshare", "-m", "sh", "-c",
                               "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\" && shift && "
                               "exec \"$@\"",
                               "sh", install.path()});
  } else {
    ASSERT_EQ(chmod(install.path().c_str(), 0555), 0);
  }
  Outcome r = run(argv);
  // Write access is restored right away, before any assertion can end the test, so the temporary
  // folder can be removed.
  chmod(install.path().c_str(), 0755);
  EXPECT_EQ(r.status, 1);
  const std::string archiveURL = server.url("/r/orvane-client/0.0.3/" + kFile);
  // The message starts with the fixed read-only text, names the install folder, and ends with the
  // archive URL for a manual download.
  EXPECT_EQ(r.err.rfind("Client 安装目录不可写，无法自动升级 (", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(install.path()), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with(": " + archiveURL)) << r.err;
  expectNothingDone("read-only folder");
}

TEST_F(UpdateGuards, StartDuringTheSwapWaitsAndRunsTheNewClient) {
  publish({{"filename", kFile}, {"sha256", sha}});
  // The pause keeps the helper's lock held long enough for the second start below to find it.
  setenv("ORVANE_TEST_HELPER_PAUSE_MS", "5000", 1);  // the helper holds its lock at least this long
  Outcome r = run(startArgs(""));
  unsetenv("ORVANE_TEST_HELPER_PAUSE_MS");
  ASSERT_EQ(r.status, 0) << r.err;
  auto dirs = testing::listDir(tmp.path());
  ASSERT_EQ(dirs.size(), 1u);
  const std::string plan = tmp / dirs[0] + "/plan.json";
  // The plan may not exist yet, in which case this returns false and waitFor tries again. A
  // non-blocking shared lock that fails means another process holds an exclusive lock on the plan.
  auto lockedByHelper = [&] {
    int fd = open(plan.c_str(), O_RDONLY | O_CLOEXEC);
    bool locked = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0;
    if (fd >= 0) close(fd);
    return locked;
  };
  ASSERT_TRUE(testing::waitFor(lockedByHelper)) << "the helper never took its lock";

  // The old executable started again while the helper works: it waits, then
  // runs the installed executable, which is the new one by then.
  Outcome second = run({installed()});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(testing::readFile(installed()), testing::markerScript("new"));
  // Two "new" lines are expected: one from the run the helper starts after swapping, and one from
  // the second start, which ran the swapped-in executable.
  ASSERT_TRUE(testing::waitFor([&] { return testing::readFile(work / "marker") == "new\nnew\n"; }))
      << "marker: " << testing::readFile(work / "marker");

  // A plan nobody holds (a helper that ended) keeps no start waiting.
  setExecutablePathForTesting(installed());
  std::string path;
  // The helper has ended and holds no lock, so this returns false without waiting out the
  // 30-second bound.
  EXPECT_FALSE(waitForClientUpdateInProgress(std::chrono::seconds(30), path));
  setExecutablePathForTesting("");
}

}  // namespace
}  // namespace orvane::update
