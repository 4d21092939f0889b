#pragma once
// The console page's side of the request key, without GTK: a script, injected
// with the bridge into console documents only, that wraps fetch and
// XMLHttpRequest. Requests to the console origin get the request key;
// requests whose body WebKit cannot hand to the window (Blob, File, FormData,
// stream, or a Request object with a body), and page bytes that may be longer
// than the window reads ahead, go to the upload listener instead. Requests
// through the window carry an id, and the script posts the id to the window
// when the page aborts one.
#include <string>

namespace orvane::shell {

// `key`: the per-run request key. `uploadOrigin`: "http://127.0.0.1:PORT" of
// the upload listener, or empty when there is none (bodies WebKit cannot hand
// to the window are then refused in the page; long page bytes go out chunked).
std::string consoleRequestScript(const std::string& key, const std::string& uploadOrigin);

}  // namespace orvane::shell
