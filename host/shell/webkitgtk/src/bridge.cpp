// window.orvaneHost in the window: bridge.js over WebKit's script message
// handler, and the console's request script next to it.
#include <nlohmann/json.hpp>

#include "main_loop.h"
#include "orvane/assets.h"
#include "orvane/bridge_message.h"
#include "request_script.h"
#include "shell.h"
#include "shell_rules.h"

namespace orvane::shell {
namespace {

constexpr const char* kMessageHandler = "orvaneHost";

std::string jsString(const std::string& text) {
  // A JSON string literal is a valid JavaScript string literal.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// bridge.js over the WebKit transport. The token stays inside the transport's
// closure, so only documents that received the script can make calls.
std::string bridgeScript(const Shell& shell) {
  std::string transport;
  transport += "(() => {\n";
  transport += "  const handler = window.webkit.messageHandlers." + std::string(kMessageHandler) + ";\n";
  transport += "  const post = handler.postMessage.bind(handler);\n";
  transport += "  const token = " + jsString(shell.bridgeToken) + ";\n";
  transport += "  return (method, args) => post(JSON.stringify({ method, args, token }));\n";
  transport += "})()";
  return assets::wrapBridgeScript(transport);
}

void replyText(Shell& shell, WebKitScriptMessageReply* reply, const std::string& text) {
  // Created on first use: a JavaScriptCore context made before WebKit has
  // started its processes keeps the page from ever loading.
  if (!shell.replyContext) shell.replyContext = GRef<JSCContext>::adopt(jsc_context_new());
  auto value = GRef<JSCValue>::adopt(jsc_value_new_string(shell.replyContext.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

gboolean onBridgeMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  // WebKit does not say which frame sent a message: the view must show a
  // console document (not a sign-on provider's page, not a server document
  // under /api/), and the message must carry the token only the console's
  // bridge script has.
  if (!showsConsole(shell) || !jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "bridge call refused: the caller is not the console");
    return TRUE;
  }
  GChars raw(jsc_value_to_string(value));
  BridgeMessage message;
  std::string error = rules::readBridgeMessage(raw ? raw.get() : "", shell.bridgeToken, message);
  if (!error.empty()) {
    webkit_script_message_reply_return_error_message(reply, error.c_str());
    return TRUE;
  }
  if (message.method == kWindowIsFullscreen) {
    BridgeResult fullscreen;
    fullscreen.value = shell.window && gtk_window_is_fullscreen(shell.window);
    replyText(shell, reply, encodeBridgeReply(fullscreen));
    return TRUE;
  }
  BridgeTarget* target = shell.config->bridge;
  Shell* owner = &shell;
  bool queued = postWork(shell.calls, [owner, target, reply = GRef<WebKitScriptMessageReply>::retain(reply),
                                       message = std::move(message)]() mutable {
    std::string text = encodeBridgeReply(target->call(message.method, message.args));
    invokeOnMain([owner, reply = std::move(reply), text = std::move(text)] { replyText(*owner, reply.get(), text); });
  });
  if (!queued) webkit_script_message_reply_return_error_message(reply, "bridge call refused: the window is closing");
  return TRUE;
}

}  // namespace

void installPageScripts(Shell& shell, WebKitUserContentManager* content) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(onBridgeMessage), &shell);
  // Top-level console documents only; never a server document under /api/.
  std::string script = bridgeScript(shell) + "\n" + consoleRequestScript(shell.requestKey, shell.uploads.origin());
  std::string consolePattern = std::string(rules::kConsoleURL) + "*";
  std::string apiPattern = std::string(rules::kConsoleURL) + "api/*";
  const char* allow[] = {consolePattern.c_str(), nullptr};
  const char* block[] = {apiPattern.c_str(), nullptr};
  auto user = GRef<WebKitUserScript>::adopt(webkit_user_script_new(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, block));
  webkit_user_content_manager_add_script(content, user.get());
}

}  // namespace orvane::shell
