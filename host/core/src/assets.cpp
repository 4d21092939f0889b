/*
 * Serves embedded page files. A request target is turned into a checked file path, looked up in a
 * file tree sorted by path, and answered with a content type chosen from the extension. Anything
 * that is not a GET, or is not found, goes to the fallback handler. The file also wraps the bridge
 * script in a function that first binds a given transport expression.
 */
#include "orvane/assets.h"

#include <algorithm>
#include <array>
#include <utility>

#include "assets_internal.h"
#include "orvane/http/text.h"

namespace orvane::assets {

const File* Tree::find(std::string_view path) const {
  const File* end = files + count;
  // lower_bound needs the files sorted by path in ascending order; equality is then confirmed, so
  // a missing path gives nullptr.
  const File* it = std::lower_bound(files, end, path, [](const File& f, std::string_view p) { return f.path < p; });
  return (it != end && it->path == path) ? it : nullptr;
}

std::string_view bridgeScript() {
  const File* f = bridgeTree().find("/bridge.js");
  // A tree without /bridge.js gives an empty script rather than an error.
  return f ? f->data : std::string_view{};
}

std::string wrapBridgeScript(std::string_view transportExpr) {
  // The transport expression is pasted in as raw script text ahead of the bridge code, inside one
  // strict-mode function, so orvaneTransport stays local to it.
  std::string s = "(function () {\n\"use strict\";\nconst orvaneTransport = ";
  s.append(transportExpr);
  s.append(";\n");
  s.append(bridgeScript());
  s.append("\n})();\n");
  return s;
}

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".avif", "image/avif"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".pdf", "application/pdf"},
  }};
  // Only the last path segment is examined, so a dot in a folder name never counts: "/a.b/file"
  // gives application/octet-stream, while "/img/Logo.PNG" is lowercased to ".png" and gives
  // image/png.
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  // dot > 0 means a name that only starts with a dot, such as ".htaccess", has no extension.
  if (dot != std::string_view::npos && dot > 0) {
    std::string ext(name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [e, type] : kTypes) {
      if (e == ext) return type;
    }
  }
  return "application/octet-stream";
}

bool targetToPath(std::string_view target, std::string& path) {
  // The query and fragment are cut off first; a target that does not start with '/', such as an
  // absolute URI, is refused.
  auto q = target.find_first_of("?#");
  std::string_view raw = target.substr(0, q);
  if (raw.empty() || raw[0] != '/') return false;
  // Only the root maps to index.html; any other path ending in '/' has an empty last segment and
  // is refused below.
  if (raw == "/") {
    path = "/index.html";
    return true;
  }
  std::string decoded;
  decoded.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      // Two characters must follow the '%': for "/a%2" with i at 2, i + 2 is 4, which is not below
      // the size 4, so the target is refused.
      if (i + 2 >= raw.size()) return false;
      int hi = http::hexDigitValue(raw[i + 1]), lo = http::hexDigitValue(raw[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      // An encoded separator would name a different path than it shows.
      if (c == '/' || c == '\\') return false;
      i += 2;
    }
    // NUL and backslash are refused both literally and when decoded.
    if (c == '\0' || c == '\\') return false;
    decoded.push_back(c);
  }
  // Every segment must be a plain name: no "", ".", "..".
  std::size_t start = 1;
  // Segments are walked from index 1, just after the leading slash. A trailing or doubled slash
  // yields an empty segment and is refused: for "/docs/", start reaches 6, which equals the size,
  // so the segment is empty.
  while (start <= decoded.size()) {
    auto end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    std::string_view seg(decoded.data() + start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  path = std::move(decoded);
  return true;
}

void AssetHandler::serveFile(std::string_view path, std::string_view data, http::ResponseWriter& out) {
  out.start(200, {{"Content-Type", std::string(contentTypeFor(path))},
                  {"Content-Length", std::to_string(data.size())},
                  {"X-Content-Type-Options", "nosniff"}});
  // finish() is called only after the whole body is written, so a failed write leaves the answer
  // unfinished.
  if (out.write(data.data(), data.size())) out.finish();
}

void AssetHandler::serve(const http::Request& request, http::BodySource& body, http::ResponseWriter& out) {
  // Only a GET whose target maps to a file in the tree is answered here; HEAD, other methods, bad
  // targets and missing files all go to the fallback.
  if (request.method == "GET") {
    std::string path;
    if (targetToPath(request.target, path)) {
      if (const File* f = tree_.find(path)) {
        serveFile(f->path, f->data, out);
        return;
      }
    }
  }
  fallback_.serve(request, body, out);
}

}  // namespace orvane::assets
