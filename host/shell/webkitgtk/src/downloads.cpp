// Downloads: WebKit's own (blob: links, other sites) go to the download folder
// under a clean unique name; downloads of the console origin are fetched again
// through the host's handler, since WebKit cannot download from a custom scheme.
#include "download_file.h"
#include "orvane/http/text.h"
#include "scheme_handler.h"
#include "shell.h"
#include "shell_rules.h"

namespace orvane::shell {
namespace {

std::string downloadDirectory() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string dir = special && *special ? special : std::string(g_get_home_dir()) + "/Downloads";
  g_mkdir_with_parents(dir.c_str(), 0700);
  return dir;
}

class NoBody final : public http::BodySource {
 public:
  long read(char*, std::size_t) override { return 0; }
};

gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  std::string path = rules::uniqueDownloadPath(
      downloadDirectory(), rules::safeDownloadName(suggested ? suggested : ""),
      [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_EXISTS) != FALSE; });
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void onDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
  if (downloadFromConsole(*static_cast<Shell*>(data), webkit_download_get_request(download))) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
}

}  // namespace

// A download (a repeated GET) is named by the answer's Content-Disposition,
// else by the path; the page's download attribute is not known here.
bool downloadFromConsole(Shell& shell, WebKitURIRequest* request) {
  if (!request || !showsConsole(shell)) return false;
  auto parsed = consoleRequest(webkit_uri_request_get_uri(request), webkit_uri_request_get_http_method(request),
                               webkit_uri_request_get_http_headers(request));
  if (!parsed || !http::equalsIgnoreCase(parsed->method, "GET")) return false;
  http::Request req = std::move(*parsed);
  req.method = "GET";
  rules::stripRequestKey(req.headers);
  std::string fallback = targetFileName(req.target);
  http::Handler* handler = shell.config->handler;
  return shell.requests.post([handler, req = std::move(req), dir = downloadDirectory(), fallback] {
    NoBody body;
    DownloadFileWriter writer(dir, fallback);
    handler->serve(req, body, writer);
  });
}

void watchDownloads(Shell& shell, WebKitWebView* view) {
  // Downloads are announced on the view's own session: under automation WebKit
  // gives the view a session of its own instead of `shell.session`.
  g_signal_connect(webkit_web_view_get_network_session(view), "download-started", G_CALLBACK(onDownloadStarted),
                   &shell);
}

}  // namespace orvane::shell
