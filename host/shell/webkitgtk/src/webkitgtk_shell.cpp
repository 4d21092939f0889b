#include "orvane/shell/webkitgtk.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit/webkit.h>

#include <atomic>
#include <chrono>
#include <map>
#include <cstdlib>
#include <string>
#include <thread>

#include "orvane/assets.h"
#include "orvane/bridge_message.h"
#include "orvane/http/text.h"
#include "download_file.h"
#include "scheme_handler.h"
#include "shell_rules.h"
#include "worker_set.h"

namespace orvane::shell {
namespace {

constexpr const char* kMessageHandler = "orvaneHost";

class ShellRunContext final : public RunContext {
 public:
  bool cancelled() const override { return cancelled_.load(); }
  void requestQuit() override { g_idle_add(&ShellRunContext::quitOnMain, this); }
  void cancel() { cancelled_ = true; }
  void attach(GtkApplication* app) { app_.store(app); }

 private:
  static gboolean quitOnMain(gpointer data) {
    auto* self = static_cast<ShellRunContext*>(data);
    if (GtkApplication* app = self->app_.load()) {
      if (GtkWindow* window = gtk_application_get_active_window(app)) gtk_window_close(window);
      g_application_quit(G_APPLICATION(app));
    }
    return G_SOURCE_REMOVE;
  }
  std::atomic<bool> cancelled_{false};
  std::atomic<GtkApplication*> app_{nullptr};
};

// Everything the run needs. It outlives the run on purpose: worker threads and
// the host's quit task may still hold the context or the worker set while the
// process winds down.
struct Shell {
  const ShellConfig* config = nullptr;
  ShellRunContext context;
  WorkerSet workers;
  SchemeServer scheme;
  std::string token;
  GtkApplication* app = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* webContext = nullptr;
  WebKitNetworkSession* session = nullptr;
  JSCContext* replyContext = nullptr;  // owns the JS values of bridge replies
  std::map<std::string, std::string> droppedFiles;  // id -> local path, each served once (main thread)
  bool automation = false;
};

Shell& shellInstance() {
  static Shell* shell = new Shell();  // never freed, see above
  return *shell;
}

std::string jsString(const std::string& text) {
  // A JSON string literal is a valid JavaScript string literal.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The page script: bridge.js over the WebKit transport. The secret token stays
// inside the transport's closure, so only documents that received the script
// can make calls.
std::string pageScript(const Shell& shell) {
  std::string transport;
  transport += "(() => {\n";
  transport += "  const handler = window.webkit.messageHandlers." + std::string(kMessageHandler) + ";\n";
  transport += "  const post = handler.postMessage.bind(handler);\n";
  transport += "  const token = " + jsString(shell.token) + ";\n";
  transport += "  return (method, args) => post(JSON.stringify({ method, args, token }));\n";
  transport += "})()";
  return assets::wrapBridgeScript(transport);
}

void replyText(WebKitScriptMessageReply* reply, const std::string& text) {
  Shell& shell = shellInstance();
  // Created on first use: a JavaScriptCore context made before WebKit has
  // started its processes keeps the page from ever loading.
  if (!shell.replyContext) shell.replyContext = jsc_context_new();
  JSCValue* value = jsc_value_new_string(shell.replyContext, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

struct ReplyJob {
  WebKitScriptMessageReply* reply;  // owned reference
  std::string text;
};

gboolean replyOnMain(gpointer data) {
  auto* job = static_cast<ReplyJob*>(data);
  replyText(job->reply, job->text);
  webkit_script_message_reply_unref(job->reply);
  delete job;
  return G_SOURCE_REMOVE;
}

gboolean onBridgeMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                         gpointer) {
  Shell& shell = shellInstance();
  // The sender must be a console document: the view must show the console
  // origin (not a sign-on provider's page it navigated to), and the message
  // must carry the token that only console documents received.
  const char* uri = shell.view ? webkit_web_view_get_uri(shell.view) : nullptr;
  if (!uri || !rules::isConsoleURI(uri) || !jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "bridge call refused: the caller is not the console");
    return TRUE;
  }
  char* raw = jsc_value_to_string(value);
  BridgeMessage message;
  std::string error = rules::readBridgeMessage(raw ? raw : "", shell.token, message);
  g_free(raw);
  if (!error.empty()) {
    webkit_script_message_reply_return_error_message(reply, error.c_str());
    return TRUE;
  }
  if (message.method == kWindowIsFullscreen) {
    BridgeResult fullscreen;
    fullscreen.value = shell.window && gtk_window_is_fullscreen(shell.window);
    replyText(reply, encodeBridgeReply(fullscreen));
    return TRUE;
  }
  webkit_script_message_reply_ref(reply);
  BridgeTarget* target = shell.config->bridge;
  shell.workers.spawn([target, reply, message = std::move(message)] {
    BridgeResult result = target->call(message.method, message.args);
    auto* job = new ReplyJob{reply, encodeBridgeReply(result)};
    g_main_context_invoke(nullptr, replyOnMain, job);
  });
  return TRUE;
}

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

// WebKit cannot download from a custom scheme: a download started there fails
// ("The URL can't be shown") and an answer turned into a download is dropped.
// So a download of the console origin is fetched again through the host's
// handler, like any console request, and written to the download folder,
// named by the answer's Content-Disposition, else by the path (the page's
// download attribute is not known here). Only GET requests can be repeated.
bool downloadFromConsole(WebKitURIRequest* request) {
  if (!request) return false;
  auto parsed = consoleRequest(webkit_uri_request_get_uri(request), webkit_uri_request_get_http_method(request),
                               webkit_uri_request_get_http_headers(request));
  if (!parsed || !http::equalsIgnoreCase(parsed->method, "GET")) return false;
  http::Request req = std::move(*parsed);
  req.method = "GET";
  std::string fallback = targetFileName(req.target);
  Shell& shell = shellInstance();
  http::Handler* handler = shell.config->handler;
  shell.workers.spawn([handler, req = std::move(req), dir = downloadDirectory(), fallback] {
    NoBody body;
    DownloadFileWriter writer(dir, fallback);
    handler->serve(req, body, writer);
  });
  return true;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // A console answer that names a file (Content-Disposition) is saved, not
    // shown in place of the console. WebKit gives no headers for custom-scheme
    // answers, but it does read the suggested name. Other origins keep
    // WebKit's own handling.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) || !answer ||
        !webkit_uri_response_get_suggested_filename(answer) ||
        !downloadFromConsole(webkit_response_policy_decision_get_request(response)))
      return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (uri && rules::isForbiddenNavigation(uri)) {
    // A file dropped outside a drop zone would otherwise replace the console.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// WebKit asks to close the view when the page may close itself, or when an
// automation session ends: closing the window ends the run.
void onViewClose(WebKitWebView*, gpointer) {
  if (GtkWindow* window = shellInstance().window) gtk_window_close(window);
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer) {
  return TRUE;  // no browser context menu in the product window
}

gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  std::string path = rules::uniqueDownloadPath(
      downloadDirectory(), rules::safeDownloadName(suggested ? suggested : ""),
      [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_EXISTS) != FALSE; });
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void onDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  if (downloadFromConsole(webkit_download_get_request(download))) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
}

// Files dropped on the window. WebKit's own drop handling hands the page a
// file drop without the files (dataTransfer.files empty, the path withheld),
// so the shell takes drops of local files from other programs itself: each
// file is offered once under a random address of the `kDropScheme` scheme, and
// the console document gets dragenter, dragover and (when a handler accepted
// it) drop events whose dataTransfer holds the files. Drags that start inside
// the page, and drops on pages that are not the console, stay with WebKit.
constexpr const char* kDropScheme = "orvane-drop";

const char* kDeliverDropScript = R"JS(
const target = document.elementFromPoint(x, y) || document.body;
const list = [];
for (const f of files) {
  const res = await fetch(f.url);
  if (!res.ok) throw new Error("dropped file unreadable: " + f.name);
  const blob = await res.blob();
  list.push(new File([blob], f.name, { type: f.type, lastModified: f.lastModified }));
}
const data = new DataTransfer();
for (const file of list) data.items.add(file);
data.dropEffect = "copy";
data.effectAllowed = "copy";
const fire = (type) => target.dispatchEvent(new DragEvent(type, {
  bubbles: true, cancelable: true, composed: true, dataTransfer: data, clientX: x, clientY: y }));
fire("dragenter");
if (!fire("dragover")) fire("drop");
else fire("dragleave");
)JS";

void serveDroppedFile(WebKitURISchemeRequest* request, gpointer) {
  Shell& shell = shellInstance();
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string id = path && *path == '/' ? path + 1 : "";
  auto it = shell.droppedFiles.find(id);
  GError* error = nullptr;
  GFileInputStream* stream = nullptr;
  goffset size = -1;
  if (it != shell.droppedFiles.end()) {
    GFile* file = g_file_new_for_path(it->second.c_str());
    shell.droppedFiles.erase(it);
    stream = g_file_read(file, nullptr, &error);
    if (stream) {
      if (GFileInfo* info = g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr)) {
        size = g_file_info_get_size(info);
        g_object_unref(info);
      }
    }
    g_object_unref(file);
  } else {
    error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such dropped file");
  }
  if (!stream) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(G_INPUT_STREAM(stream), size);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  std::string origin = std::string(rules::kScheme) + "://" + std::string(rules::kConsoleHost);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
  soup_message_headers_append(headers, "Content-Type", "application/octet-stream");
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

gboolean onDropAccept(GtkDropTarget* target, GdkDrop* drop, gpointer) {
  if (gdk_drop_get_drag(drop)) return FALSE;  // a drag out of the page itself
  Shell& shell = shellInstance();
  const char* uri = shell.view ? webkit_web_view_get_uri(shell.view) : nullptr;
  if (!uri || !rules::isConsoleURI(uri)) return FALSE;
  return gdk_content_formats_match(gtk_drop_target_get_formats(target), gdk_drop_get_formats(drop));
}

gboolean onDrop(GtkDropTarget*, const GValue* value, double x, double y, gpointer) {
  Shell& shell = shellInstance();
  if (!G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST) || !shell.view) return FALSE;
  nlohmann::json files = nlohmann::json::array();
  GSList* list = gdk_file_list_get_files(static_cast<GdkFileList*>(g_value_get_boxed(value)));
  for (GSList* l = list; l; l = l->next) {
    GFile* file = G_FILE(l->data);
    char* path = g_file_get_path(file);
    if (!path) continue;  // not a local file
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
                                        "," G_FILE_ATTRIBUTE_TIME_MODIFIED "," G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (info && g_file_info_get_file_type(info) == G_FILE_TYPE_REGULAR) {
      std::string id = rules::randomToken();
      shell.droppedFiles[id] = path;
      char* base = g_path_get_basename(path);
      const char* contentType = g_file_info_get_content_type(info);
      char* mime = contentType ? g_content_type_get_mime_type(contentType) : nullptr;
      files.push_back({{"url", std::string(kDropScheme) + "://file/" + id},
                       {"name", base},
                       {"type", mime && std::string(mime) != "application/octet-stream" ? mime : ""},
                       {"lastModified", g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED) * 1000}});
      g_free(mime);
      g_free(base);
    }
    if (info) g_object_unref(info);
    g_free(path);
  }
  g_slist_free(list);
  if (files.empty()) return FALSE;
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&args, "{sv}", "x", g_variant_new_double(x));
  g_variant_builder_add(&args, "{sv}", "y", g_variant_new_double(y));
  std::string filesJson = files.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Passed as JSON text and parsed in the page: the file list is an array of objects.
  std::string script = std::string("files = JSON.parse(files);\n") + kDeliverDropScript;
  g_variant_builder_add(&args, "{sv}", "files", g_variant_new_string(filesJson.c_str()));
  webkit_web_view_call_async_javascript_function(shell.view, script.c_str(), -1, g_variant_builder_end(&args),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

void acceptFileDrops(WebKitWebView* view) {
  GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  // Capture phase: the shell sees a file drop before WebKit's own handling.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  g_signal_connect(target, "accept", G_CALLBACK(onDropAccept), nullptr);
  g_signal_connect(target, "drop", G_CALLBACK(onDrop), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(target));
}

WebKitWebView* onCreateAutomationView(WebKitAutomationSession*, gpointer) {
  return shellInstance().view;
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shellInstance().config->dataFolderName.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateAutomationView), nullptr);
}

void buildWebContext(Shell& shell) {
  shell.webContext = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(shell.webContext, std::string(rules::kScheme).c_str(),
                                         serveSchemeRequest, &shell.scheme, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.webContext);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(rules::kScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(rules::kScheme).c_str());
  webkit_web_context_register_uri_scheme(shell.webContext, kDropScheme, serveDroppedFile, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(security, kDropScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kDropScheme);
  if (shell.automation) {
    webkit_web_context_set_automation_allowed(shell.webContext, TRUE);
    g_signal_connect(shell.webContext, "automation-started", G_CALLBACK(onAutomationStarted), nullptr);
  }

  const std::string& folder = shell.config->dataFolderName;
  char* dataDir = g_build_filename(g_get_user_data_dir(), folder.c_str(), "webview", nullptr);
  char* cacheDir = g_build_filename(g_get_user_cache_dir(), folder.c_str(), nullptr);
  shell.session = webkit_network_session_new(dataDir, cacheDir);
  g_free(dataDir);
  g_free(cacheDir);
}

WebKitWebView* buildWebView(Shell& shell) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(onBridgeMessage), nullptr);
  std::string script = pageScript(shell);
  std::string consolePattern = std::string(rules::kConsoleURL) + "*";
  const char* allow[] = {consolePattern.c_str(), nullptr};
  WebKitUserScript* user = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, user);
  webkit_user_script_unref(user);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                            "web-context", shell.webContext,
                                            "network-session", shell.session,
                                            "user-content-manager", content,
                                            "settings", settings,
                                            "is-controlled-by-automation", shell.automation ? TRUE : FALSE,
                                            nullptr));
  g_object_unref(settings);
  g_object_unref(content);

  const Rgba& bg = shell.config->window.background;
  GdkRGBA rgba{bg.red / 255.0f, bg.green / 255.0f, bg.blue / 255.0f, bg.alpha / 255.0f};
  webkit_web_view_set_background_color(view, &rgba);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  // Downloads are announced on the view's own session: under automation WebKit
  // gives the view a session of its own instead of `shell.session`.
  g_signal_connect(webkit_web_view_get_network_session(view), "download-started", G_CALLBACK(onDownloadStarted),
                   nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(onViewClose), nullptr);
  acceptFileDrops(view);
  return view;
}

void onActivate(GtkApplication* app, gpointer) {
  Shell& shell = shellInstance();
  if (shell.window) {
    gtk_window_present(shell.window);
    return;
  }
  const WindowOptions& options = shell.config->window;
  shell.window = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(shell.window, options.title.c_str());
  gtk_window_set_default_size(shell.window, options.width, options.height);
  shell.view = buildWebView(shell);
  gtk_widget_set_size_request(GTK_WIDGET(shell.view), options.minWidth, options.minHeight);
  gtk_window_set_child(shell.window, GTK_WIDGET(shell.view));
  webkit_web_view_load_uri(shell.view, std::string(rules::kConsoleURL).c_str());
  gtk_window_present(shell.window);

  if (shell.config->onStartup) {
    auto hook = shell.config->onStartup;
    RunContext* context = &shell.context;
    std::thread([hook, context] { hook(*context); }).detach();
  }
}

}  // namespace

std::string runWebKitGtk(const ShellConfig& config) {
  if (!config.handler || !config.bridge) return "window: no request handler or bound object";
  Shell& shell = shellInstance();
  if (shell.config) return "window: the window runs once per process";
  shell.config = &config;
  shell.scheme = SchemeServer{config.handler, &shell.workers};
  shell.automation = [] {
    const char* flag = std::getenv("ORVANE_AUTOMATION");
    return flag && std::string(flag) == "1";
  }();
  try {
    shell.token = rules::randomToken();
  } catch (const std::exception& e) {
    return std::string("window: ") + e.what();
  }

  if (!gtk_init_check()) return "window: cannot open the display";
  buildWebContext(shell);

  shell.app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  shell.context.attach(shell.app);
  // A session logout or `kill` ends the run like closing the window, so the
  // web view shuts down cleanly.
  auto quitOnSignal = +[](gpointer) -> gboolean {
    shellInstance().context.requestQuit();
    return G_SOURCE_CONTINUE;
  };
  guint sigterm = g_unix_signal_add(SIGTERM, quitOnSignal, nullptr);
  guint sigint = g_unix_signal_add(SIGINT, quitOnSignal, nullptr);
  g_signal_connect(shell.app, "activate", G_CALLBACK(onActivate), nullptr);
  int status = g_application_run(G_APPLICATION(shell.app), 0, nullptr);

  g_source_remove(sigterm);
  g_source_remove(sigint);
  shell.context.attach(nullptr);
  shell.context.cancel();
  shell.window = nullptr;
  shell.view = nullptr;
  g_object_unref(shell.app);
  shell.app = nullptr;
  // Requests still streaming end once WebKit has let go of their streams;
  // forwarded calls that hang on the server are not waited for long.
  shell.workers.waitIdle(std::chrono::seconds(2));
  if (config.onShutdown) config.onShutdown();
  if (status != 0) return "window: the application ended with status " + std::to_string(status);
  return {};
}

}  // namespace orvane::shell
