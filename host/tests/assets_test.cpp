/*
 * Tests the console handler serving the embedded asset tree: which GET targets map to which files
 * with which Content-Type and length, which names must fall through to the plain 404, how types
 * follow extensions, and that the bridge script is embedded and wraps a given transport.
 */
#include "orvane/assets.h"

#include <gtest/gtest.h>

#include "orvane/host.h"
#include "support.h"

namespace orvane {
namespace {

using test::CaptureWriter;

// Sends a bodiless request with no headers to the console handler and returns what it wrote.
CaptureWriter request(Host& host, const std::string& method, const std::string& target) {
  CaptureWriter out;
  test::StringBody none;
  host.consoleHandler().serve(http::Request{method, target, {}}, none, out);
  return out;
}

// "/" serves /index.html, queries are ignored, and a percent-encoded dot is decoded before lookup.
// Content-Length must equal the file's size.
TEST(ConsoleAssets, ServesFilesOfTheTreeWithTheirType) {
  Host host(assets::consoleTree());
  struct Case {
    const char* target;
    const char* type;
    const char* file;
  } cases[] = {
      {"/", "text/html; charset=utf-8", "/index.html"},
      {"/index.html", "text/html; charset=utf-8", "/index.html"},
      {"/index.html?v=2", "text/html; charset=utf-8", "/index.html"},
      {"/orvane-logo.png", "image/png", "/orvane-logo.png"},
      {"/.well-known/appspecific/com.chrome.devtools.json", "application/json",
       "/.well-known/appspecific/com.chrome.devtools.json"},
      {"/%2Ewell-known/appspecific/com.chrome.devtools.json", "application/json",
       "/.well-known/appspecific/com.chrome.devtools.json"},
  };
  for (const auto& c : cases) {
    auto out = request(host, "GET", c.target);
    const assets::File* f = host.console().find(c.file);
    ASSERT_NE(f, nullptr) << c.file;
    EXPECT_EQ(out.status, 200) << c.target;
    EXPECT_EQ(out.header("Content-Type"), c.type) << c.target;
    EXPECT_EQ(out.header("Content-Length"), std::to_string(f->data.size()));
    EXPECT_EQ(out.body, f->data) << c.target;
    EXPECT_TRUE(out.finished);
  }
  // The devtools discovery file is served as a literal empty JSON object.
  EXPECT_EQ(host.console().find("/.well-known/appspecific/com.chrome.devtools.json")->data, "{}");
}

// Encoded slashes or backslashes, encoded NUL, a bare or malformed "%", dot segments, a doubled
// slash, a target without a leading "/", and a trailing slash all miss the tree and get the plain
// 404.
TEST(ConsoleAssets, NamesThatLeaveOrBendTheTreeFallThroughTo404) {
  Host host(assets::consoleTree());
  for (const char* target :
       {"/assets/missing.js", "/login", "/app/skills", "/assets/../index.html", "/%2e%2e/index.html", "/./index.html",
        "//index.html", "/.well-known%2Fappspecific%2Fcom.chrome.devtools.json",
        "/.well-known%5Cappspecific%5Ccom.chrome.devtools.json", "/index.html%00", "/index.html%00.png", "/index.html%",
        "/index.html%zz", "/..%2findex.html", "/.well-known\\appspecific", "index.html", "/index.html/",
        "/../../etc/passwd"}) {
    auto out = request(host, "GET", target);
    EXPECT_EQ(out.status, 404) << target;
    EXPECT_EQ(out.body, "404 page not found\n") << target;
  }
  // Only GET is answered from the tree; other methods go to the proxy.
  for (const char* method : {"POST", "PUT", "DELETE", "HEAD"}) {
    EXPECT_EQ(request(host, method, "/index.html").status, 404) << method;
  }
}

// Extensions match case-insensitively ("CSS"). Only the last path segment's extension counts, and
// a dotfile or a name without an extension falls back to application/octet-stream.
TEST(ConsoleAssets, ContentTypeByExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/assets/index-abc.js", "text/javascript; charset=utf-8"},
      {"/assets/index-abc.CSS", "text/css; charset=utf-8"},
      {"/assets/inter.woff2", "font/woff2"},
      {"/lumeta-logo.webp", "image/webp"},
      {"/icon.svg", "image/svg+xml"},
      {"/data.bin", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
      {"/noext", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(assets::contentTypeFor(c.path), c.type) << c.path;
}

TEST(ConsoleAssets, BridgeScriptIsEmbedded) {
  // The given transport must become the first definition of orvaneTransport in the wrapped script,
  // and the script must still contain StartClientUpdate.
  std::string script = assets::wrapBridgeScript("() => Promise.resolve('{}')");
  EXPECT_NE(assets::bridgeScript().find("orvaneHost"), std::string_view::npos);
  EXPECT_EQ(script.find("const orvaneTransport = () => Promise.resolve('{}');"), script.find("const orvaneTransport"));
  EXPECT_NE(script.find("StartClientUpdate"), std::string::npos);
}

}  // namespace
}  // namespace orvane
