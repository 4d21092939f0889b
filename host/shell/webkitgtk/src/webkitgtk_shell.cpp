// The window: the web context and view, navigation rules, and the run.
// The bridge, the console scheme, downloads and drops live in files of their
// own around the same Shell object.
#include "orvane/shell/webkitgtk.h"

#include <glib-unix.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "shell.h"
#include "shell_rules.h"

namespace orvane::shell {

void ShellRunContext::requestQuit() {
  // Runs on the main loop; the context outlives the run (see Shell).
  g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<ShellRunContext*>(data);
        if (GtkApplication* app = self->app_.load()) {
          if (GtkWindow* window = gtk_application_get_active_window(app)) gtk_window_close(window);
          g_application_quit(G_APPLICATION(app));
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

bool showsConsole(const Shell& shell) {
  const char* uri = shell.view ? webkit_web_view_get_uri(shell.view) : nullptr;
  if (!uri) return false;
  auto target = rules::consoleTarget(uri);
  return target && !rules::isForwardedTarget(*target);
}

namespace {

Shell& shellInstance() {
  static Shell* shell = new Shell();  // never freed, see Shell
  return *shell;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // A console answer that names a file (Content-Disposition) is saved, not
    // shown in place of the console. WebKit gives no headers for custom-scheme
    // answers, but it does read the suggested name. Other origins keep
    // WebKit's own handling.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) || !answer ||
        !webkit_uri_response_get_suggested_filename(answer) ||
        !downloadFromConsole(shell, webkit_response_policy_decision_get_request(response)))
      return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!uri) return FALSE;
  if (rules::isForbiddenNavigation(uri)) {
    // A file dropped outside a drop zone would otherwise replace the console.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // A navigation to the forwarding (a link, a form, the start of a single
  // sign-on) needs no request key, but only while the view shows the console
  // origin (its documents, or a server document it opened under /api/): a
  // foreign page cannot send requests through the window. The answer is
  // shown in a sandbox.
  auto target = rules::consoleTarget(uri);
  const char* current = shell.view ? webkit_web_view_get_uri(shell.view) : nullptr;
  if (target && rules::isForwardedTarget(*target) && current && rules::isConsoleURI(current)) {
    // WebKit names no method for requests of its custom schemes.
    WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    bool form = kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED || kind == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
    const char* method = webkit_uri_request_get_http_method(request);
    shell.tickets.add(uri, method && *method ? method : form ? "" : "GET");
  }
  return FALSE;
}

// WebKit asks to close the view when the page may close itself, or when an
// automation session ends: closing the window ends the run.
void onViewClose(WebKitWebView*, gpointer data) {
  if (GtkWindow* window = static_cast<Shell*>(data)->window) gtk_window_close(window);
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer) {
  return TRUE;  // no browser context menu in the product window
}

WebKitWebView* onCreateAutomationView(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  auto info = GRef<WebKitApplicationInfo>::adopt(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), shell.config->dataFolderName.c_str());
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateAutomationView), &shell);
}

void buildWebContext(Shell& shell) {
  shell.webContext = GRef<WebKitWebContext>::adopt(webkit_web_context_new());
  registerConsoleScheme(shell, shell.webContext.get());
  registerDropScheme(shell, shell.webContext.get());
  allowConsoleNotifications(shell.webContext.get());
  if (shell.automation) {
    webkit_web_context_set_automation_allowed(shell.webContext.get(), TRUE);
    g_signal_connect(shell.webContext.get(), "automation-started", G_CALLBACK(onAutomationStarted), &shell);
  }
  const std::string& folder = shell.config->dataFolderName;
  GChars dataDir(g_build_filename(g_get_user_data_dir(), folder.c_str(), "webview", nullptr));
  GChars cacheDir(g_build_filename(g_get_user_cache_dir(), folder.c_str(), nullptr));
  shell.session = GRef<WebKitNetworkSession>::adopt(webkit_network_session_new(dataDir.get(), cacheDir.get()));
}

// The scheme the page's "system" colour mode will follow (WebKit reads the same settings).
bool systemPrefersDark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean preferDark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &theme, nullptr);
  GChars themeName(theme);
  return rules::prefersDarkScheme(preferDark, themeName.get() ? themeName.get() : "");
}

// Starting the window and the page leaves freed memory in this process's
// heap that the allocator keeps for later (about 16 MiB measured on the
// signed-in frame); once a page has loaded and settled it goes back to the
// system. Allocations later simply take fresh pages again.
constexpr guint kTrimAfterLoadSeconds = 3;

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  static guint pending = 0;  // main thread only
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED || pending != 0) return;
  pending = g_timeout_add_seconds(
      kTrimAfterLoadSeconds,
      +[](gpointer) -> gboolean {
        malloc_trim(0);
        pending = 0;
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

WebKitWebView* buildWebView(Shell& shell) {
  auto settings = GRef<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), TRUE);

  auto content = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  installPageScripts(shell, content.get());

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.webContext.get(),
                                            "network-session", shell.session.get(), "user-content-manager",
                                            content.get(), "settings", settings.get(), "is-controlled-by-automation",
                                            shell.automation ? TRUE : FALSE, nullptr));
  const Rgba& bg = systemPrefersDark() ? shell.config->window.darkBackground : shell.config->window.lightBackground;
  GdkRGBA rgba{bg.red / 255.0f, bg.green / 255.0f, bg.blue / 255.0f, bg.alpha / 255.0f};
  webkit_web_view_set_background_color(view, &rgba);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), &shell);
  g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), &shell);
  g_signal_connect(view, "close", G_CALLBACK(onViewClose), &shell);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  watchDownloads(shell, view);
  acceptFileDrops(shell, view);
  watchNotifications(shell, view);
  return view;
}

void onActivate(GtkApplication* app, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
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
    shell.calls.post([hook, context] { hook(*context); });
  }
}

std::optional<std::string_view> readEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string_view(value);
}

bool hasRenderNode() {
  std::error_code error;
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// Where GL is only emulated, the window draws on the CPU alone: GTK with
// cairo, WebKit's web process with Skia (GTK and WebKit read the variables set
// here; the web process inherits them). Set before GTK or WebKit start any
// thread or process; a variable the user set is left alone.
void chooseCpuDrawing() {
  if (!rules::prefersCpuDrawing({hasRenderNode(), readEnvironment("LIBGL_ALWAYS_SOFTWARE").value_or(""),
                                 readEnvironment("GALLIUM_DRIVER").value_or("")}))
    return;
  for (const auto& setting : rules::cpuDrawingEnvironment(readEnvironment))
    g_setenv(setting.name.c_str(), setting.value.c_str(), TRUE);
}

// WebKit's web and network processes inherit this environment and read it at
// their start; set before GTK or WebKit start any thread or process.
void setChildProcessEnvironment() {
  for (const auto& setting : rules::childProcessEnvironment(readEnvironment))
    g_setenv(setting.name.c_str(), setting.value.c_str(), TRUE);
}

gboolean quitOnSignal(gpointer data) {
  static_cast<Shell*>(data)->context.requestQuit();
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::string runWebKitGtk(const ShellConfig& config) {
  if (!config.handler || !config.bridge) return "window: no request handler or bound object";
  Shell& shell = shellInstance();
  if (shell.config) return "window: the window runs once per process";
  shell.config = &config;
  shell.automation = [] {
    const char* flag = std::getenv("ORVANE_AUTOMATION");
    return flag && std::string(flag) == "1";
  }();
  try {
    shell.bridgeToken = rules::randomToken();
    shell.requestKey = rules::randomToken();
  } catch (const std::exception& e) {
    return std::string("window: ") + e.what();
  }
  chooseCpuDrawing();
  setChildProcessEnvironment();
  if (!gtk_init_check()) return "window: cannot open the display";

  // With an application id the first start on the desktop session owns it;
  // a later start only asks that one to bring its window forward, before it
  // opens any storage of its own. Without a session bus GLib runs every start
  // as its own window.
  const std::string& id = config.applicationId;
  if (!id.empty() && !g_application_id_is_valid(id.c_str())) return "window: invalid application id " + id;
  shell.app = GRef<GtkApplication>::adopt(gtk_application_new(
      id.empty() ? nullptr : id.c_str(), id.empty() ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS));
  GError* registerError = nullptr;
  if (!g_application_register(G_APPLICATION(shell.app.get()), nullptr, &registerError)) {
    std::string message = std::string("window: cannot register the application: ") + registerError->message;
    g_error_free(registerError);
    return message;
  }
  if (g_application_get_is_remote(G_APPLICATION(shell.app.get()))) {
    // Activates the running instance and waits until the request is sent.
    int status = g_application_run(G_APPLICATION(shell.app.get()), 0, nullptr);
    shell.app.reset();
    if (status != 0) return "window: the running window did not answer";
    return {};
  }

  // Without the listener the page refuses uploads of files instead of
  // sending them; everything else works.
  if (std::string error = shell.uploads.start(*config.handler, shell.requestKey); !error.empty())
    g_warning("window: no upload listener: %s", error.c_str());
  buildWebContext(shell);
  addNotificationActions(shell);

  shell.context.attach(shell.app.get());
  // A session logout or `kill` ends the run like closing the window, so the
  // web view shuts down cleanly.
  guint sigterm = g_unix_signal_add(SIGTERM, quitOnSignal, &shell);
  guint sigint = g_unix_signal_add(SIGINT, quitOnSignal, &shell);
  g_signal_connect(shell.app.get(), "activate", G_CALLBACK(onActivate), &shell);
  int status = g_application_run(G_APPLICATION(shell.app.get()), 0, nullptr);

  g_source_remove(sigterm);
  g_source_remove(sigint);
  shell.context.attach(nullptr);
  shell.context.cancel();
  shell.window = nullptr;
  shell.view = nullptr;
  shell.notifications.clear();
  shell.app.reset();
  // Requests still streaming end once WebKit has let go of their streams;
  // forwarded calls that hang on the server are not waited for long.
  shell.uploads.stop();
  shell.requests.stop(std::chrono::seconds(2));
  shell.calls.stop(std::chrono::milliseconds(500));
  if (config.onShutdown) config.onShutdown();
  if (status != 0) return "window: the application ended with status " + std::to_string(status);
  return {};
}

}  // namespace orvane::shell
