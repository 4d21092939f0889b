// The update check against a release server on loopback.
#include <gtest/gtest.h>

#include <chrono>

#include "orvane/update/client_update_checker.h"
#include "test_http_server.h"
#include "test_support.h"
#include "update_internal.h"

namespace orvane::update {
namespace {

using testing::TestHttpServer;

// Sixty-four lowercase hex digits form a well-formed SHA-256 text. These checks never download an
// artifact, so its value is never compared with data.
const std::string kHex(64, 'c');

struct CheckCase {
  const char* what;
  std::string catalog;
  int catalogStatus = 200;
  // When left empty, nothing is registered at the manifest path, and the server answers 404 there,
  // which the "manifest missing" case relies on.
  std::string manifest;   // served at the published version's release.json when not empty
  std::string wantError;  // exact text; a trailing "*" matches a prefix
  std::string wantLatest = "";
  bool wantAvailable = false;
  // -1 skips the request-count check. 0 proves the manifest was never fetched.
  int wantManifestRequests = -1;
};

// Wraps raw component objects in the v2 catalogue envelope, for catalogues that
// testing::catalogJSON cannot build, such as duplicate or malformed components.
std::string componentCatalog(const std::string& components) {
  return R"({"schema":"orvane.release-catalog/v2","components":[)" + components + "]}";
}

void expectError(const std::string& got, const std::string& want, const char* what) {
  // With want "X: *", only the first three characters "X: " are compared. A got shorter than that
  // prefix yields a shorter substring and fails.
  if (!want.empty() && want.back() == '*')
    EXPECT_EQ(got.substr(0, want.size() - 1), want.substr(0, want.size() - 1)) << what << ": " << got;
  else
    EXPECT_EQ(got, want) << what;
}

TEST(ClientUpdateCheck, CatalogueAndManifestCases) {
  const std::string linuxManifest = testing::manifestJSON("0.1.0", "c.zip", kHex, "linux", "amd64");
  // The checker's current version is 0.0.2 in every case. Equal and older versions end without a
  // manifest request (count 0). A newer version whose manifest lacks a usable artifact for the
  // platform reports no update instead of an error. The catalogue version is trimmed and compared
  // numerically (0.0.10 > 0.0.2), while the manifest version must match it exactly, trailing blank
  // included.
  CheckCase cases[] = {
      {"same version", testing::catalogJSON("0.0.2"), 200, linuxManifest, "", "0.0.2", false, 0},
      {"older version", testing::catalogJSON("0.0.1"), 200, "", "", "0.0.1", false, 0},
      {"newer with artifact", testing::catalogJSON("0.1.0"), 200, linuxManifest, "", "0.1.0", true, 1},
      {"newer, other platforms only", testing::catalogJSON("0.1.0"), 200,
       testing::manifestJSON("0.1.0", "c.zip", kHex, "windows", "amd64"), "", "0.1.0", false, 1},
      {"newer, bad artifact", testing::catalogJSON("0.1.0"), 200,
       testing::manifestJSON("0.1.0", "x/c.zip", kHex, "linux", "amd64"), "", "0.1.0", false, 1},
      {"numeric compare, blanks trimmed", testing::catalogJSON(" 0.0.10 "), 200,
       testing::manifestJSON("0.0.10", "c.zip", kHex, "linux", "amd64"), "", "0.0.10", true, 1},
      {"v prefix", testing::catalogJSON("v0.1.0"), 200, "", "Client 版本格式非法: 0.0.2 / v0.1.0"},
      {"two parts", testing::catalogJSON("0.1"), 200, "", "Client 版本格式非法: 0.0.2 / 0.1"},
      {"not JSON", "<html>", 200, "", "解析 Client 发布目录失败: *"},
      {"wrong schema", R"({"schema":"orvane.release-catalog/v1","components":[]})", 200, "",
       "Client 发布目录协议不匹配: orvane.release-catalog/v1"},
      {"no client component", componentCatalog(R"({"id":"orvane-server","kind":"service","version":"1.0.0"})"), 200, "",
       "Client 发布目录缺少 orvane-client"},
      {"first client component of wrong kind",
       componentCatalog(R"({"id":"orvane-client","kind":"mobile","version":"0.1.0"},)"
                        R"({"id":"orvane-client","kind":"desktop","version":"0.1.0"})"),
       200, "", "Client 发布目录组件字段非法"},
      {"blank version", componentCatalog(R"({"id":"orvane-client","kind":"desktop","version":"  "})"), 200, "",
       "Client 发布目录组件字段非法"},
      {"catalogue 404", "", 404, "", "读取 Client 发布目录失败: HTTP 404"},
      {"manifest missing", testing::catalogJSON("0.1.0"), 200, "", "读取 Client 发布信息失败: HTTP 404"},
      {"manifest not JSON", testing::catalogJSON("0.1.0"), 200, "{", "解析 Client 发布信息失败: *"},
      {"manifest version with trailing blank", testing::catalogJSON("0.1.0"), 200,
       testing::manifestJSON("0.1.0 ", "c.zip", kHex, "linux", "amd64"), "Client 发布信息协议或版本不匹配"},
      {"manifest wrong schema", testing::catalogJSON("0.1.0"), 200,
       R"({"schema":"orvane.client-release/v2","version":"0.1.0","artifacts":[]})", "Client 发布信息协议或版本不匹配"},
  };
  for (const auto& c : cases) {
    TestHttpServer server;
    server.set("/releases/versions.json", {c.catalogStatus, c.catalog});
    // Error cases leave wantLatest empty, so their manifest is looked up under 0.1.0, the version
    // their catalogues publish.
    const std::string manifestPath =
        "/releases/orvane-client/" + (c.wantLatest.empty() ? std::string("0.1.0") : c.wantLatest) + "/release.json";
    if (!c.manifest.empty()) server.set(manifestPath, {200, c.manifest});
    ClientUpdateChecker checker(server.url("/releases/versions.json"), server.url("/releases/"), "0.0.2");
    ClientUpdateInfo info;
    std::string err = checker.check(BackgroundContext::instance(), info);
    expectError(err, c.wantError, c.what);
    if (c.wantError.empty()) {
      EXPECT_EQ(info.current_version, "0.0.2") << c.what;
      EXPECT_EQ(info.latest_version, c.wantLatest) << c.what;
      EXPECT_EQ(info.update_available, c.wantAvailable) << c.what;
    }
    if (c.wantManifestRequests >= 0) {
      EXPECT_EQ(server.requests(manifestPath), c.wantManifestRequests) << c.what;
    }
  }
}

// Padding with spaces keeps the catalogue valid JSON. A body of exactly kDocumentLimit bytes is
// accepted, and one byte more gets the catalogue's own size error. For the manifest, one byte over
// gives the read failure text with no detail, and trimming back to the limit succeeds.
TEST(ClientUpdateCheck, BodyLimitIsOneMebibyte) {
  TestHttpServer server;
  std::string exact = testing::catalogJSON("0.0.2");
  exact.resize(kDocumentLimit, ' ');  // JSON allows trailing blanks
  ClientUpdateChecker checker(server.url("/versions.json"), server.url(), "0.0.2");
  ClientUpdateInfo info;

  server.set("/versions.json", {200, exact});
  EXPECT_EQ(checker.check(BackgroundContext::instance(), info), "");
  EXPECT_EQ(info.latest_version, "0.0.2");

  server.set("/versions.json", {200, exact + " "});
  EXPECT_EQ(checker.check(BackgroundContext::instance(), info), "Client 发布目录超过大小限制");

  std::string manifest = testing::manifestJSON("0.1.0", "c.zip", kHex, "linux", "amd64");
  manifest.resize(kDocumentLimit + 1, ' ');
  server.set("/versions.json", {200, testing::catalogJSON("0.1.0")});
  server.set("/orvane-client/0.1.0/release.json", {200, manifest});
  // The catalogue now publishes 0.1.0, so the check goes on to fetch the oversized manifest.
  EXPECT_EQ(checker.check(BackgroundContext::instance(), info), "读取 Client 发布信息失败");
  manifest.pop_back();
  server.set("/orvane-client/0.1.0/release.json", {200, manifest});
  EXPECT_EQ(checker.check(BackgroundContext::instance(), info), "");
  EXPECT_TRUE(info.update_available);
}

TEST(ClientUpdateCheck, StalledServerFailsAfterTheRequestLimit) {
  TestHttpServer server;
  // This response is configured as a stall. The check must give up between 9.9 s and 14 s, that
  // is, at its own request limit rather than when the server finally answers.
  server.set("/versions.json", {200, testing::catalogJSON("0.0.2"), 0, 15000});
  ClientUpdateChecker checker(server.url("/versions.json"), server.url(), "0.0.2");
  ClientUpdateInfo info;
  auto begin = std::chrono::steady_clock::now();
  std::string err = checker.check(BackgroundContext::instance(), info);
  auto took = std::chrono::steady_clock::now() - begin;
  expectError(err, "读取 Client 发布目录失败: *", "stall");
  EXPECT_GE(took, std::chrono::milliseconds(9900));
  EXPECT_LT(took, std::chrono::milliseconds(14000));
}

TEST(ClientUpdateCheck, MalformedAddressAndCancelledContext) {
  ClientUpdateInfo info;
  // The unclosed IPv6 bracket makes building the catalogue request fail, so the second address is
  // never used.
  ClientUpdateChecker bad("http://[::1/versions.json", "http://127.0.0.1:1", "0.0.2");
  expectError(bad.check(BackgroundContext::instance(), info), "创建 Client 版本检查请求失败: *", "malformed");

  // A context that always reports cancellation turns the catalogue read into a "context canceled"
  // failure, even though the server would answer.
  struct Cancelled : RunContext {
    bool cancelled() const override { return true; }
    void requestQuit() override {}
  } cancelled;
  TestHttpServer server;
  server.set("/versions.json", {200, testing::catalogJSON("0.0.2")});
  ClientUpdateChecker checker(server.url("/versions.json"), server.url(), "0.0.2");
  EXPECT_EQ(checker.check(cancelled, info), "读取 Client 发布目录失败: context canceled");
}

}  // namespace
}  // namespace orvane::update
