/*
 * Tests the Host's bound methods through app().call: argument and name checking, the server base
 * URI round trip, workspace state, the executable lookup over PATH, and parsing and encoding of
 * bridge messages, including the nesting limit. TempDir and ScopedPath give each test its own
 * folders and PATH and undo them at scope end.
 */
#include "orvane/app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "orvane/bridge_message.h"
#include "orvane/host.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A temporary folder, removed at the end.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the template must
    // be a writable buffer.
    std::string tmpl = (fs::temp_directory_path() / "orvane-test-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

// Writes a one-line shell script and then sets its mode, so only the mode bits differ between test
// files.
void makeFile(const fs::path& p, mode_t mode) {
  std::ofstream(p) << "#!/bin/sh\n";
  ::chmod(p.c_str(), mode);
}

// Sets PATH for the scope of a test.
struct ScopedPath {
  std::string saved;
  bool had;
  // Remembers whether PATH existed, so the destructor can either restore the old value or unset
  // it.
  explicit ScopedPath(const std::string& value) {
    const char* old = std::getenv("PATH");
    had = old != nullptr;
    if (had) saved = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    if (had) {
      ::setenv("PATH", saved.c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
};

// Method names are matched case-sensitively, so "getServerBaseURI" is unknown. Arity is checked
// before argument types, and a non-list args value has its own error. The URL check reuses the
// proxy's message. Since every call fails, the base stays empty at the end.
TEST(BoundMethods, ArgumentErrorsAndUnknownMethods) {
  Host host(assets::consoleTree());
  struct Case {
    const char* method;
    json args;
    const char* error;
  } cases[] = {
      {"Quit", json::array(), "unknown method \"Quit\""},
      {"getServerBaseURI", json::array(), "unknown method \"getServerBaseURI\""},
      {"WindowIsFullscreen", json::array(), "unknown method \"WindowIsFullscreen\""},
      {"SetWorkspace", json::array(), "SetWorkspace expects 1 argument, got 0"},
      {"SetWorkspace", json::array({1}), "SetWorkspace: argument 1 must be a string"},
      {"SetWorkspace", json::array({"a", "b"}), "SetWorkspace expects 1 argument, got 2"},
      {"SetServerBaseURI", json::array({nullptr}), "SetServerBaseURI: argument 1 must be a string"},
      {"GetServerBaseURI", json::array({"x"}), "GetServerBaseURI expects 0 arguments, got 1"},
      {"GetLocalAgentState", json::object(), "GetLocalAgentState: arguments must be a list"},
      {"SetServerBaseURI", json::array({"ftp://x"}), "server base URI must be an http or https URL"},
  };
  for (const auto& c : cases) {
    BridgeResult r = host.app().call(c.method, c.args);
    EXPECT_FALSE(r.ok) << c.method;
    EXPECT_EQ(r.error, c.error) << c.method;
  }
  EXPECT_EQ(host.proxy().baseURIValue(), "");
}

// SetServerBaseURI returns null on success, and the stored value is the trimmed form, without
// surrounding spaces or the trailing slash.
TEST(BoundMethods, ServerBaseURIRoundTrip) {
  Host host(assets::consoleTree());
  EXPECT_EQ(host.app().call("GetServerBaseURI", json::array()).value, "");
  BridgeResult set = host.app().call("SetServerBaseURI", json::array({" https://h.example/p/ "}));
  EXPECT_TRUE(set.ok);
  EXPECT_TRUE(set.value.is_null());
  EXPECT_EQ(host.app().call("GetServerBaseURI", json::array()).value, "https://h.example/p");
}

TEST(BoundMethods, WorkspaceIsTrimmedAndClearable) {
  Host host(assets::consoleTree());
  // A PATH naming no real folder makes codex_available false, whatever is installed.
  ScopedPath path("/nonexistent-dir");
  // Trailing spaces and a tab are trimmed. A whitespace-only value clears the workspace to "".
  auto state = host.app().call("SetWorkspace", json::array({"  /home/me/project \t"}));
  ASSERT_TRUE(state.ok);
  EXPECT_EQ(state.value, (json{{"connected", false}, {"codex_available", false}, {"workspace", "/home/me/project"}}));
  EXPECT_EQ(host.app().call("GetLocalAgentState", json::array()).value["workspace"], "/home/me/project");
  EXPECT_EQ(host.app().call("SetWorkspace", json::array({"   "})).value["workspace"], "");
}

TEST(CodexLookup, FindsOnlyExecutableRegularFiles) {
  TempDir bin, other, cwd;
  makeFile(bin.path / "codex", 0755);
  makeFile(other.path / "codex", 0644);      // not executable
  // The candidates are an executable file, a file without execute bits, a folder of the same name,
  // and an executable with an extension. Only the first counts as found.
  fs::create_directory(cwd.path / "codex");  // a folder, not a file
  makeFile(other.path / "codex.exe", 0755);  // no extensions on Linux
  struct Case {
    std::string path;
    bool found;
  } cases[] = {
      {bin.path.string(), true},
      {other.path.string() + ":" + bin.path.string(), true},
      {other.path.string(), false},
      {cwd.path.string(), false},
      {"", false},
      {"/nonexistent", false},
  };
  for (const auto& c : cases) EXPECT_EQ(localagent::findExecutable("codex", c.path), c.found) << c.path;

  // An empty entry is the current directory.
  auto saved = fs::current_path();
  fs::current_path(bin.path);
  EXPECT_TRUE(localagent::findExecutable("codex", "/nonexistent:"));
  EXPECT_TRUE(localagent::findExecutable("codex", ":/nonexistent"));
  EXPECT_TRUE(localagent::findExecutable("codex", "/nonexistent::/x"));
  EXPECT_FALSE(localagent::findExecutable("codex", "/nonexistent"));
  fs::current_path(saved);

  // The bound state looks the command up anew on every call.
  Host host(assets::consoleTree());
  ScopedPath path(other.path.string());
  EXPECT_EQ(host.app().call("GetLocalAgentState", json::array()).value["codex_available"], false);
  ::setenv("PATH", (other.path.string() + ":" + bin.path.string()).c_str(), 1);
  EXPECT_EQ(host.app().call("GetLocalAgentState", json::array()).value["codex_available"], true);
}

// Missing args are accepted. Non-objects and bad JSON share one error, and a bracket inside a
// string does not count as nesting. The reply encoding escapes quotes, writes null results, and
// replaces an invalid UTF-8 byte in an error instead of refusing it.
TEST(BridgeMessages, ParseAndReply) {
  struct Case {
    const char* text;
    const char* error;  // "" when valid
  } cases[] = {
      {R"({"method":"GetServerBaseURI","args":[]})", ""},
      {R"({"method":"GetServerBaseURI"})", ""},
      {R"({"method":"SetWorkspace","args":[" x "]})", ""},
      {R"([1,2])", "bridge message must be a JSON object"},
      {R"({"method":1})", "bridge message needs a method name"},
      {R"({"args":[]})", "bridge message needs a method name"},
      {R"({"method":"X","args":"a"})", "bridge message args must be an array"},
      {"not json", "bridge message must be a JSON object"},
      {R"({"method":"X","args":["[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"]"]})", ""},
  };
  for (const auto& c : cases) {
    BridgeMessage msg;
    EXPECT_EQ(parseBridgeMessage(c.text, msg), c.error) << c.text;
  }
  EXPECT_EQ(encodeBridgeReply(BridgeResult{true, "a\"b", {}}), R"({"result":"a\"b"})");
  EXPECT_EQ(encodeBridgeReply(BridgeResult{true, nullptr, {}}), R"({"result":null})");
  EXPECT_EQ(encodeBridgeReply(BridgeResult{false, nullptr, "bad \xff text"}), "{\"error\":\"bad \xEF\xBF\xBD text\"}");
}

// Nesting is refused from the text, before a parse or a copy could run out of
// stack: 200,000 levels fit in 400 KB.
TEST(BridgeMessages, DeepNestingIsRefusedBeforeParsing) {
  // Builds args as depth '[' followed by depth ']' inside the message object.
  auto nested = [](std::size_t depth) {
    return R"({"method":"SetWorkspace","args":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  struct Case {
    std::size_t argsDepth;
    const char* error;
  } cases[] = {
      {kMaxBridgeNesting - 1, ""},  // the message object is one level
      {kMaxBridgeNesting, "bridge message nests too deeply"},
      {200000, "bridge message nests too deeply"},
  };
  for (const auto& c : cases) {
    BridgeMessage msg;
    EXPECT_EQ(parseBridgeMessage(nested(c.argsDepth), msg), c.error) << c.argsDepth;
  }
  // Objects count as well; brackets inside strings do not.
  std::string objects = R"({"method":"X","args":[)" + std::string(100000, '{');
  BridgeMessage msg;
  EXPECT_EQ(parseBridgeMessage(objects, msg), "bridge message nests too deeply");
  // With a limit of 1 only the outer object counts. The escaped quote does not end the string, so
  // the braces after it are still string content.
  EXPECT_TRUE(bridgeNestingWithin(R"({"a":"{{{{[[[[\"{{{{"})", 1));
}

}  // namespace
}  // namespace orvane
