// Files dropped on the window. WebKit's own drop handling hands the page a
// file drop without the files (dataTransfer.files empty, the path withheld),
// so the shell takes drops of local files from other programs itself: each
// file is offered once under a random address of the `kDropScheme` scheme, and
// the console document gets dragenter, dragover and (when a handler accepted
// it) drop events whose dataTransfer holds the files. Drags that start inside
// the page, and drops on pages that are not the console, stay with WebKit.
#include <nlohmann/json.hpp>

#include <optional>

#include "shell.h"
#include "shell_rules.h"

namespace orvane::shell {
namespace {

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

void finishWithError(WebKitURISchemeRequest* request, GErrorPtr error) {
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void serveDroppedFile(WebKitURISchemeRequest* request, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string id = path && *path == '/' ? path + 1 : "";
  auto it = shell.droppedFiles.find(id);
  if (it == shell.droppedFiles.end())
    return finishWithError(request,
                           GErrorPtr(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such dropped file")));
  auto file = GRef<GFile>::adopt(g_file_new_for_path(it->second.c_str()));
  shell.droppedFiles.erase(it);
  GError* error = nullptr;
  auto stream = GRef<GFileInputStream>::adopt(g_file_read(file.get(), nullptr, &error));
  if (!stream) return finishWithError(request, GErrorPtr(error));
  goffset size = -1;
  auto info = GRef<GFileInfo>::adopt(
      g_file_input_stream_query_info(stream.get(), G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr));
  if (info) size = g_file_info_get_size(info.get());
  auto response =
      GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(G_INPUT_STREAM(stream.get()), size));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(rules::kConsoleOrigin).c_str());
  soup_message_headers_append(headers, "Content-Type", "application/octet-stream");
  webkit_uri_scheme_response_set_content_type(response.get(), "application/octet-stream");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean onDropAccept(GtkDropTarget* target, GdkDrop* drop, gpointer data) {
  if (gdk_drop_get_drag(drop)) return FALSE;  // a drag out of the page itself
  if (!showsConsole(*static_cast<Shell*>(data))) return FALSE;
  return gdk_content_formats_match(gtk_drop_target_get_formats(target), gdk_drop_get_formats(drop));
}

// The file as the page will see it; nullopt for anything but a regular local file.
std::optional<nlohmann::json> offerFile(Shell& shell, GFile* file) {
  GChars path(g_file_get_path(file));
  if (!path) return std::nullopt;  // not a local file
  auto info = GRef<GFileInfo>::adopt(g_file_query_info(
      file,
      G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE "," G_FILE_ATTRIBUTE_TIME_MODIFIED,
      G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (!info || g_file_info_get_file_type(info.get()) != G_FILE_TYPE_REGULAR) return std::nullopt;
  std::string id = rules::randomToken();
  shell.droppedFiles[id] = path.get();
  GChars base(g_path_get_basename(path.get()));
  const char* contentType = g_file_info_get_content_type(info.get());
  GChars mime(contentType ? g_content_type_get_mime_type(contentType) : nullptr);
  return nlohmann::json{
      {"url", std::string(kDropScheme) + "://file/" + id},
      {"name", base.get()},
      {"type", mime && std::string(mime.get()) != "application/octet-stream" ? mime.get() : ""},
      {"lastModified", g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED) * 1000}};
}

gboolean onDrop(GtkDropTarget*, const GValue* value, double x, double y, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (!G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST) || !shell.view) return FALSE;
  nlohmann::json files = nlohmann::json::array();
  GSList* list = gdk_file_list_get_files(static_cast<GdkFileList*>(g_value_get_boxed(value)));
  for (GSList* l = list; l; l = l->next) {
    if (auto offered = offerFile(shell, G_FILE(l->data))) files.push_back(std::move(*offered));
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
  webkit_web_view_call_async_javascript_function(shell.view, script.c_str(), -1, g_variant_builder_end(&args), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

}  // namespace

void registerDropScheme(Shell& shell, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kDropScheme, serveDroppedFile, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kDropScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kDropScheme);
}

void acceptFileDrops(Shell& shell, WebKitWebView* view) {
  GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  // Capture phase: the shell sees a file drop before WebKit's own handling.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  g_signal_connect(target, "accept", G_CALLBACK(onDropAccept), &shell);
  g_signal_connect(target, "drop", G_CALLBACK(onDrop), &shell);
  gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(target));  // the view takes it
}

}  // namespace orvane::shell
