// Desktop notifications from the console: the console origin may show them
// (granted up front, and any later permission request of a console document
// is allowed; every other page is refused), and they go to the desktop as
// GNotifications of the application. A click on one brings the window
// forward and hands the click to the page, which opens the session.
#include <string>

#include "shell.h"
#include "shell_rules.h"

namespace orvane::shell {
namespace {

constexpr const char* kOpenAction = "open-notification";
constexpr const char* kIdKey = "orvane-notification-id";

gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;  // WebKit's own answer
  if (showsConsole(*static_cast<Shell*>(data)))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

void onNotificationClosed(WebKitNotification* notification, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(notification), kIdKey));
  if (!id) return;
  const std::string key(id);
  if (GtkApplication* app = shell.app.get()) g_application_withdraw_notification(G_APPLICATION(app), key.c_str());
  shell.notifications.erase(key);  // may drop the last reference: `id` is not used after this
}

gboolean onShowNotification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  // Only console documents notify; anything else is dropped (handled).
  if (!shell.app || !showsConsole(shell)) return TRUE;
  const std::string id = "console-" + std::to_string(++shell.notificationCount);
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  auto desktop = GRef<GNotification>::adopt(g_notification_new(title ? title : ""));
  if (body && *body) g_notification_set_body(desktop.get(), body);
  g_notification_set_default_action_and_target(desktop.get(), (std::string("app.") + kOpenAction).c_str(), "s",
                                               id.c_str());
  g_object_set_data_full(G_OBJECT(notification), kIdKey, g_strdup(id.c_str()), g_free);
  g_signal_connect(notification, "closed", G_CALLBACK(onNotificationClosed), &shell);
  shell.notifications[id] = GRef<WebKitNotification>::retain(notification);
  g_application_send_notification(G_APPLICATION(shell.app.get()), id.c_str(), desktop.get());
  return TRUE;
}

void onOpenNotification(GSimpleAction*, GVariant* parameter, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (shell.window) gtk_window_present(shell.window);
  const std::string id = parameter ? g_variant_get_string(parameter, nullptr) : "";
  auto it = shell.notifications.find(id);
  if (it == shell.notifications.end()) return;
  auto notification = GRef<WebKitNotification>::retain(it->second.get());  // kept while the page handles the click
  webkit_notification_clicked(notification.get());
}

void onInitializePermissions(WebKitWebContext* context, gpointer) {
  WebKitSecurityOrigin* console = webkit_security_origin_new_for_uri(std::string(rules::kConsoleURL).c_str());
  GList* allowed = g_list_append(nullptr, console);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(console);
}

}  // namespace

void allowConsoleNotifications(WebKitWebContext* context) {
  // WebKit asks for the initial permissions when it starts a web process.
  g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(onInitializePermissions), nullptr);
}

void watchNotifications(Shell& shell, WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), &shell);
  g_signal_connect(view, "show-notification", G_CALLBACK(onShowNotification), &shell);
}

void addNotificationActions(Shell& shell) {
  auto action = GRef<GSimpleAction>::adopt(g_simple_action_new(kOpenAction, G_VARIANT_TYPE_STRING));
  g_signal_connect(action.get(), "activate", G_CALLBACK(onOpenNotification), &shell);
  g_action_map_add_action(G_ACTION_MAP(shell.app.get()), G_ACTION(action.get()));
}

}  // namespace orvane::shell
