// A stand-in for the desktop's notification daemon, for the real-window tests.
// It owns org.freedesktop.Notifications on the session bus it is given, and
// prints "ready" once it does; every Notify call then comes out as one JSON
// line on standard output ({"id", "app_name", "summary", "body", "actions",
// "desktop_entry"}). A line "invoke <id> <action>" on standard input makes it
// emit ActionInvoked for that notification, as a click on it would.
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>

// Used both as the D-Bus interface name and as the bus name owned in main.
#define IFACE "org.freedesktop.Notifications"
#define PATH "/org/freedesktop/Notifications"

// GDBus checks each incoming call against these declarations, so the fixed format strings in
// onMethodCall match the arguments they unpack.
static const char kIntrospection[] =
    "<node><interface name='" IFACE
    "'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "</interface></node>";

// Set once in main before the loop runs; onMethodCall and onInput emit signals on it.
static GDBusConnection* gConnection;
static guint32 gNextId = 1;

static void appendJSONString(GString* out, const char* text) {
  g_string_append_c(out, '"');
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    if (*p == '"' || *p == '\\')
      g_string_append_printf(out, "\\%c", *p);
    else if (*p < 0x20)
      g_string_append_printf(out, "\\u%04x", *p);
    else
      g_string_append_c(out, (char)*p);
  }
  g_string_append_c(out, '"');
}

static void onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* path, const gchar* iface,
                         const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  (void)connection, (void)sender, (void)path, (void)iface, (void)data;
  if (strcmp(method, "Notify") == 0) {
    const gchar *appName, *icon, *summary, *body;
    guint32 replaces;
    gint32 timeout;
    GVariant *actions, *hints;
    // &s borrows strings that live as long as parameters; @as and @a{sv} take new references,
    // released once the line is printed.
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &appName, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    // A non-zero replaces value is echoed back and leaves gNextId alone: the first fresh call gets
    // 1, a call replacing 1 gets 1 again, and the next fresh call gets 2.
    guint32 id = replaces ? replaces : gNextId++;
    GString* line = g_string_new(NULL);
    g_string_append_printf(line, "{\"id\":%u,\"app_name\":", id);
    appendJSONString(line, appName);
    g_string_append(line, ",\"summary\":");
    appendJSONString(line, summary);
    g_string_append(line, ",\"body\":");
    appendJSONString(line, body);
    g_string_append(line, ",\"actions\":[");
    // Actions are printed as one flat list of strings in the order the caller sent them.
    for (gsize i = 0; i < g_variant_n_children(actions); ++i) {
      const gchar* action;
      g_variant_get_child(actions, i, "&s", &action);
      if (i) g_string_append_c(line, ',');
      appendJSONString(line, action);
    }
    g_string_append(line, "],\"desktop_entry\":");
    const gchar* entry = NULL;
    // Only the desktop-entry hint is reported; without it the field is null.
    if (g_variant_lookup(hints, "desktop-entry", "&s", &entry))
      appendJSONString(line, entry);
    else
      g_string_append(line, "null");
    g_string_append(line, "}\n");
    fputs(line->str, stdout);
    // Flushed per call so a process reading the pipe sees each notification at once.
    fflush(stdout);
    g_string_free(line, TRUE);
    g_variant_unref(actions);
    g_variant_unref(hints);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (strcmp(method, "CloseNotification") == 0) {
    guint32 id;
    g_variant_get(parameters, "(u)", &id);
    // No notifications are tracked, so any id, even one never issued, gets a NotificationClosed
    // signal sent to no particular destination.
    g_dbus_connection_emit_signal(gConnection, NULL, PATH, IFACE, "NotificationClosed", g_variant_new("(uu)", id, 3),
                                  NULL);
    g_dbus_method_invocation_return_value(invocation, NULL);
  } else if (strcmp(method, "GetCapabilities") == 0) {
    const gchar* caps[] = {"actions", "body", NULL};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else {
    // Every remaining method, which the introspection data leaves as GetServerInformation, gets
    // four fixed strings.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "orvane-notification-daemon", "orvane", "1", "1.2"));
  }
}

static gboolean onInput(GIOChannel* channel, GIOCondition condition, gpointer data) {
  (void)condition;
  GMainLoop* loop = data;
  gchar* text = NULL;
  // One line is read per wake-up; end of input or a read error stops the main loop, so closing
  // standard input ends the daemon.
  GIOStatus status = g_io_channel_read_line(channel, &text, NULL, NULL, NULL);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
  }
  guint32 id;
  char action[128];
  // For example "invoke 5 default" emits ActionInvoked(5, "default"); the action is cut at 127
  // characters, the id is not checked, and any other line is ignored.
  if (text && sscanf(text, "invoke %u %127s", &id, action) == 2)
    g_dbus_connection_emit_signal(gConnection, NULL, PATH, IFACE, "ActionInvoked", g_variant_new("(us)", id, action),
                                  NULL);
  g_free(text);
  return G_SOURCE_CONTINUE;
}

static void onNameAcquired(GDBusConnection* connection, const gchar* name, gpointer data) {
  (void)connection, (void)name, (void)data;
  // Printed only once the name is owned, so a reader can wait for it before calling Notify.
  fputs("ready\n", stdout);
  fflush(stdout);
}

static void onNameLost(GDBusConnection* connection, const gchar* name, gpointer data) {
  (void)connection;
  fprintf(stderr, "orvane-notification-daemon: cannot own %s\n", name);
  // With DO_NOT_QUEUE this runs when another process already owns the name, and the main loop
  // quits instead of waiting in a queue.
  g_main_loop_quit(data);
}

int main(void) {
  GError* error = NULL;
  gConnection = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!gConnection) {
    fprintf(stderr, "orvane-notification-daemon: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, NULL);
  static const GDBusInterfaceVTable vtable = {onMethodCall, NULL, NULL, {0}};
  // Registered before the name is requested, so the object is in place when the first call
  // arrives.
  g_dbus_connection_register_object(gConnection, PATH, info->interfaces[0], &vtable, NULL, NULL, NULL);
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  guint owner = g_bus_own_name_on_connection(gConnection, IFACE, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, onNameAcquired,
                                             onNameLost, loop, NULL);
  // Descriptor 0 is standard input; watching G_IO_HUP makes its end wake onInput too.
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP | G_IO_ERR, onInput, loop);
  g_main_loop_run(loop);
  g_bus_unown_name(owner);
  g_io_channel_unref(input);
  g_main_loop_unref(loop);
  g_dbus_node_info_unref(info);
  g_object_unref(gConnection);
  return 0;
}
