#pragma once
// The console's file tree, compiled into the executable at build time and
// served from memory.
#include <cstddef>
#include <string>
#include <string_view>

#include "orvane/http/handler.h"

namespace orvane::assets {

struct File {
  std::string_view path;  // "/index.html", "/assets/app.js", "/.well-known/..."
  std::string_view data;
};

struct Tree {
  const File* files = nullptr;  // sorted by path
  std::size_t count = 0;
  // The file at exactly `path`, or nullptr.
  const File* find(std::string_view path) const;
};

// The console build output. Defined by the library the executable links:
// orvane_console (ORVANE_CONSOLE_DIST) or orvane_console_fixture (a placeholder
// tree for tests).
const Tree& consoleTree();

// The page script that defines window.orvaneHost over a shell's transport.
// The shell declares `const orvaneTransport = (method, args) => Promise<reply>`
// in front of it (see wrapBridgeScript); reply is the JSON text (or object)
// {"result": ...} or {"error": "..."}.
std::string_view bridgeScript();
// `transportExpr` is a JavaScript expression that evaluates to the transport
// function; the result is a self-contained script.
std::string wrapBridgeScript(std::string_view transportExpr);

// Content-Type for a file name, from its extension.
std::string_view contentTypeFor(std::string_view path);

// Maps a request target ("/x/y?q") to the tree path it names, or returns false
// when the target cannot name a file (encoded separators, NUL, backslash, dot
// segments, empty segments, bad escapes). "/" names "/index.html".
bool targetToPath(std::string_view target, std::string& path);

// Asset server: GET for an existing file of `tree` answers it with
// Content-Type and Content-Length; everything else goes to `fallback`.
class AssetHandler final : public http::Handler {
 public:
  AssetHandler(const Tree& tree, http::Handler& fallback) : tree_(tree), fallback_(fallback) {}
  void serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) override;
  // Answers one file (used also by shells that rewrite a file before serving).
  static void serveFile(std::string_view path, std::string_view data, http::ResponseWriter& out);

 private:
  const Tree& tree_;
  http::Handler& fallback_;
};

}  // namespace orvane::assets
