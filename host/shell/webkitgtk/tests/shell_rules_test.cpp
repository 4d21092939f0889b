#include "shell_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace rules = orvane::shell::rules;

// Scheme and host compare ignoring letter case. Only the bare host "console", with no port,
// userinfo or longer name, is accepted. The fragment is dropped, an empty path becomes "/", and
// percent escapes stay as written.
TEST(ConsoleOrigin, TargetsAndForeignURIs) {
  struct Case {
    const char* uri;
    const char* target;  // nullptr: not the console origin
  } cases[] = {
      {"orvane://console/", "/"},
      {"orvane://console", "/"},
      {"orvane://console/assets/app.js?v=1", "/assets/app.js?v=1"},
      {"orvane://console/api/v1/x?y=1#frag", "/api/v1/x?y=1"},
      {"orvane://console?x", "/?x"},
      {"ORVANE://Console/a%2Fb", "/a%2Fb"},
      {"orvane://console.evil/", nullptr},
      {"orvane://console:8080/", nullptr},
      {"orvane://console@evil/", nullptr},
      {"orvane://other/", nullptr},
      {"https://console/", nullptr},
      {"orvane:console/", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto got = rules::consoleTarget(c.uri);
    if (c.target) {
      ASSERT_TRUE(got.has_value()) << c.uri;
      EXPECT_EQ(*got, c.target) << c.uri;
    } else {
      EXPECT_FALSE(got.has_value()) << c.uri;
    }
  }
}

// The file scheme is refused in any letter case; https and the console scheme are not.
TEST(ConsoleOrigin, FileNavigationsAreForbidden) {
  EXPECT_TRUE(rules::isForbiddenNavigation("file:///etc/passwd"));
  EXPECT_TRUE(rules::isForbiddenNavigation("FILE:///home/x.png"));
  EXPECT_FALSE(rules::isForbiddenNavigation("https://sso.example.com/start"));
  EXPECT_FALSE(rules::isForbiddenNavigation("orvane://console/login"));
}

// A message is accepted only when it is a JSON object with a string method, an array args, and a
// string token exactly equal to the expected one. A prefix or an extension of the token fails. An
// empty error string means accepted.
TEST(BridgeMessages, TokenIsRequired) {
  const std::string token = "t0k3n";
  struct Case {
    std::string text;
    bool accepted;
  } cases[] = {
      {R"({"method":"GetServerBaseURI","args":[],"token":"t0k3n"})", true},
      {R"({"method":"SetWorkspace","args":[" /w "],"token":"t0k3n"})", true},
      {R"({"method":"GetServerBaseURI","args":[]})", false},
      {R"({"method":"GetServerBaseURI","args":[],"token":"t0k3"})", false},
      {R"({"method":"GetServerBaseURI","args":[],"token":"t0k3nX"})", false},
      {R"({"method":"GetServerBaseURI","args":[],"token":5})", false},
      {R"({"method":"GetServerBaseURI","token":"t0k3n","args":{}})", false},
      {R"({"token":"t0k3n"})", false},
      {R"(["GetServerBaseURI"])", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    orvane::BridgeMessage message;
    std::string error = rules::readBridgeMessage(c.text, token, message);
    EXPECT_EQ(error.empty(), c.accepted) << c.text << " -> " << error;
  }
  orvane::BridgeMessage message;
  ASSERT_EQ(rules::readBridgeMessage(R"({"method":"SetWorkspace","args":[" /w "],"token":"t0k3n"})", token, message),
            "");
  EXPECT_EQ(message.method, "SetWorkspace");
  // Arguments are kept exactly as sent, spaces included.
  EXPECT_EQ(message.args, nlohmann::json::array({" /w "}));
  // An empty expected token never matches (no secret, no calls).
  EXPECT_NE(rules::readBridgeMessage(R"({"method":"GetServerBaseURI","token":""})", "", message), "");
}

// Only the part after the last "/" or "\" is kept. Control characters are dropped, and outer
// spaces and leading dots are trimmed. When nothing is left, as for ".", "..", "" or "dir/", the
// name is "download".
TEST(Downloads, NamesStayInsideTheFolder) {
  struct Case {
    const char* suggested;
    const char* name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../etc/passwd", "passwd"},
      {"..\\..\\boot.ini", "boot.ini"},
      {"/abs/path/x.txt", "x.txt"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {".bashrc", "bashrc"},
      {"a\nb\tc.txt", "abc.txt"},
      {"dir/", "download"},
      {"  spaced name.txt  ", "spaced name.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(rules::safeDownloadName(c.suggested), c.name) << c.suggested;
}

TEST(Downloads, UniquePathNeverOverwrites) {
  std::set<std::string> existing{"/d/a.txt", "/d/a (1).txt", "/d/noext"};
  auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
  EXPECT_EQ(rules::uniqueDownloadPath("/d", "b.txt", exists), "/d/b.txt");
  EXPECT_EQ(rules::uniqueDownloadPath("/d/", "a.txt", exists), "/d/a (2).txt");
  EXPECT_EQ(rules::uniqueDownloadPath("/d", "noext", exists), "/d/noext (1)");
  EXPECT_EQ(
      rules::uniqueDownloadPath("/d", "archive.tar.gz", [](const std::string& p) { return p == "/d/archive.tar.gz"; }),
      "/d/archive.tar (1).gz");
}

// The token is 64 lowercase hex digits, and two calls give different tokens.
TEST(Token, RandomAndHex) {
  std::string a = rules::randomToken(), b = rules::randomToken();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// Dark when preferDark is set or the theme name ends in "-dark" or ":dark". "dark" alone or a
// leading "Dark-" does not count.
TEST(ColourScheme, DarkFromGtkSettings) {
  struct Case {
    bool preferDark;
    const char* theme;
    bool dark;
  } cases[] = {
      {false, "Adwaita", false},     {false, "", false},
      {true, "Adwaita", true},       {false, "Adwaita-dark", true},
      {false, "Adwaita:dark", true}, {false, "Dark-Adwaita", false},
      {false, "-dark", true},        {false, "dark", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rules::prefersDarkScheme(c.preferDark, c.theme), c.dark) << c.theme;
}

// CPU drawing is chosen when there is no render node, when libglSoftware is "1" or "true", or when
// gallium is llvmpipe or softpipe. "0", "false" and other gallium names keep GPU drawing unless
// the render node is missing.
TEST(CpuDrawing, OnlyWithSoftwareGl) {
  struct Case {
    bool renderNode;
    const char* libglSoftware;
    const char* gallium;
    bool cpu;
  } cases[] = {
      {true, "", "", false},        {false, "", "", true},        {true, "1", "", true},
      {true, "true", "", true},     {true, "0", "", false},       {true, "false", "", false},
      {true, "", "llvmpipe", true}, {true, "", "softpipe", true}, {true, "", "radeonsi", false},
      {true, "", "iris", false},    {false, "0", "iris", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rules::prefersCpuDrawing({c.renderNode, c.libglSoftware, c.gallium}), c.cpu)
        << c.renderNode << " '" << c.libglSoftware << "' '" << c.gallium << "'";
}

namespace {

// An environment of exactly these variables, read as the window reads its own.
std::function<std::optional<std::string_view>(std::string_view)> environmentOf(
    const std::map<std::string, std::string>& given) {
  // The lambda captures the map by reference, so the map must outlive the returned function; each
  // lookup matches the exact name.
  return [&given](std::string_view name) -> std::optional<std::string_view> {
    auto it = given.find(std::string(name));
    if (it == given.end()) return std::nullopt;
    return std::string_view(it->second);
  };
}

}  // namespace

// GSK_RENDERER=cairo and WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 are added only when absent. A variable
// set even to an empty value counts as set and is left alone.
TEST(CpuDrawing, EnvironmentKeepsWhatTheUserSet) {
  struct Case {
    std::map<std::string, std::string> given;
    std::map<std::string, std::string> added;
  } cases[] = {
      {{}, {{"GSK_RENDERER", "cairo"}, {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}}},
      {{{"GSK_RENDERER", "ngl"}}, {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}}},
      {{{"GSK_RENDERER", ""}, {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}, {}},
  };
  for (const auto& c : cases) {
    auto read = environmentOf(c.given);
    std::map<std::string, std::string> added;
    for (const auto& setting : rules::cpuDrawingEnvironment(read)) added[setting.name] = setting.value;
    EXPECT_EQ(added, c.added) << c.given.size();
  }
}

// Each of the three JSC thresholds is set to kOptimizeAfterExecutions unless the user set it, even
// to an empty value. An absent or empty GLIBC_TUNABLES gets all three of the shell's entries.
// Otherwise the user's entries come first and only the missing keys are appended in the shell's
// order, without doubling a trailing colon. A key counts as present only on an exact name match,
// so arena_max_x does not count. When all three keys are present, even mxfast without a value, no
// GLIBC_TUNABLES is written.
TEST(ChildProcessEnvironment, AddsWhatTheUserDidNotSet) {
  const std::string ours = "glibc.malloc.arena_max=1:glibc.malloc.mxfast=0:glibc.malloc.trim_threshold=131072";
  struct Case {
    std::map<std::string, std::string> given;
    const char* thresholdsKept;  // the one threshold the user set, or ""
    std::optional<std::string> tunables;
  } cases[] = {
      {{}, "", ours},
      {{{"GLIBC_TUNABLES", ""}}, "", ours},
      {{{"JSC_thresholdForOptimizeAfterWarmUp", "500"}}, "JSC_thresholdForOptimizeAfterWarmUp", ours},
      {{{"JSC_thresholdForOptimizeSoon", ""}}, "JSC_thresholdForOptimizeSoon", ours},
      {{{"GLIBC_TUNABLES", "glibc.malloc.arena_max=4"}},
       "",
       "glibc.malloc.arena_max=4:glibc.malloc.mxfast=0:glibc.malloc.trim_threshold=131072"},
      {{{"GLIBC_TUNABLES", "glibc.malloc.mxfast=16:"}},
       "",
       "glibc.malloc.mxfast=16:glibc.malloc.arena_max=1:glibc.malloc.trim_threshold=131072"},
      {{{"GLIBC_TUNABLES", "glibc.malloc.arena_max_x=2:glibc.mem.tagging=1"}},
       "",
       "glibc.malloc.arena_max_x=2:glibc.mem.tagging=1:" + ours},
      {{{"GLIBC_TUNABLES", "glibc.malloc.trim_threshold=0:glibc.malloc.arena_max=2:glibc.malloc.mxfast"}},
       "",
       std::nullopt},
  };
  const char* thresholds[] = {"JSC_thresholdForOptimizeAfterWarmUp", "JSC_thresholdForOptimizeAfterLongWarmUp",
                              "JSC_thresholdForOptimizeSoon"};
  for (const auto& c : cases) {
    auto read = environmentOf(c.given);
    std::map<std::string, std::string> set;
    for (const auto& s : rules::childProcessEnvironment(read))
      EXPECT_TRUE(set.emplace(s.name, s.value).second) << s.name;
    std::string label = c.given.empty() ? "(nothing set)" : c.given.begin()->first + "=" + c.given.begin()->second;
    // Three thresholds, minus the one the user kept, plus one when tunables are written: with
    // nothing set that is 3 + 1 = 4.
    EXPECT_EQ(set.size(), 3u - (*c.thresholdsKept ? 1 : 0) + (c.tunables ? 1 : 0)) << label;
    for (const char* name : thresholds) {
      if (std::string_view(name) == c.thresholdsKept)
        EXPECT_FALSE(set.count(name)) << label << ": " << name;
      else
        EXPECT_EQ(set[name], rules::kOptimizeAfterExecutions) << label << ": " << name;
    }
    if (c.tunables)
      EXPECT_EQ(set["GLIBC_TUNABLES"], *c.tunables) << label;
    else
      EXPECT_FALSE(set.count("GLIBC_TUNABLES")) << label;
  }
}
