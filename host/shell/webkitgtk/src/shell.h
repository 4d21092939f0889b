#pragma once
// The window's state, one object per run, handed to every callback as its user
// data. It outlives the run on purpose: worker threads and the host's quit task
// may still hold it while the process winds down.
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit/webkit.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "gref.h"
#include "orvane/run_context.h"
#include "orvane/shell.h"
#include "orvane/worker_pool.h"
#include "page_aborts.h"
#include "request_gate.h"
#include "upload_gate.h"

namespace orvane::shell {

// Reference-counted WebKit and libsoup types that are not GObjects.
template <>
struct GRefTraits<WebKitScriptMessageReply> {
  static WebKitScriptMessageReply* ref(WebKitScriptMessageReply* p) { return webkit_script_message_reply_ref(p); }
  static void unref(WebKitScriptMessageReply* p) { webkit_script_message_reply_unref(p); }
};
template <>
struct GRefTraits<WebKitUserScript> {
  static WebKitUserScript* ref(WebKitUserScript* p) { return webkit_user_script_ref(p); }
  static void unref(WebKitUserScript* p) { webkit_user_script_unref(p); }
};
template <>
struct GRefTraits<SoupMessageHeaders> {
  static SoupMessageHeaders* ref(SoupMessageHeaders* p) { return soup_message_headers_ref(p); }
  static void unref(SoupMessageHeaders* p) { soup_message_headers_unref(p); }
};
template <>
struct GRefTraits<WebKitApplicationInfo> {
  static WebKitApplicationInfo* ref(WebKitApplicationInfo* p) { return webkit_application_info_ref(p); }
  static void unref(WebKitApplicationInfo* p) { webkit_application_info_unref(p); }
};

class ShellRunContext final : public RunContext {
 public:
  bool cancelled() const override { return cancelled_.load(); }
  void requestQuit() override;
  void cancel() { cancelled_ = true; }
  void attach(GtkApplication* app) { app_.store(app); }

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<GtkApplication*> app_{nullptr};
};

struct Shell {
  // Threads for console requests (each holds its request until the answer has
  // streamed) and for bound calls and start-up work; more work waits its turn.
  static constexpr std::size_t kRequestThreads = 16;
  static constexpr std::size_t kCallThreads = 4;

  const ShellConfig* config = nullptr;
  ShellRunContext context;
  WorkerPool requests{kRequestThreads};
  WorkerPool calls{kCallThreads};
  std::string bridgeToken;  // only the console's bridge script knows it
  std::string requestKey;   // only the console's request script knows it
  UploadListener uploads;
  rules::NavigationTickets tickets;  // main thread
  rules::PageAborts aborts;          // requests the page aborted (any thread)
  GRef<GtkApplication> app;
  GtkWindow* window = nullptr;    // owned by GTK while open
  WebKitWebView* view = nullptr;  // owned by the window
  GRef<WebKitWebContext> webContext;
  GRef<WebKitNetworkSession> session;
  GRef<JSCContext> replyContext;                    // owns the JS values of bridge replies
  std::map<std::string, std::string> droppedFiles;  // id -> local path, each served once (main thread)
  // Page notifications shown on the desktop, by their desktop id (main thread).
  std::map<std::string, GRef<WebKitNotification>> notifications;
  unsigned notificationCount = 0;
  bool automation = false;
};

// Queues move-only work on a pool (the pool keeps copyable jobs).
template <typename F>
bool postWork(WorkerPool& pool, F&& work) {
  auto owned = std::make_shared<std::decay_t<F>>(std::forward<F>(work));
  return pool.post([owned] { (*owned)(); });
}

// True when the view shows a console document (not a page of another site,
// and not a server document opened under /api/).
bool showsConsole(const Shell& shell);

// bridge.cpp: window.orvaneHost and the console's request script.
void installPageScripts(Shell& shell, WebKitUserContentManager* content);
// downloads.cpp
bool downloadFromConsole(Shell& shell, WebKitURIRequest* request);
void watchDownloads(Shell& shell, WebKitWebView* view);
// drops.cpp
void registerDropScheme(Shell& shell, WebKitWebContext* context);
void acceptFileDrops(Shell& shell, WebKitWebView* view);
// scheme_handler.cpp
void registerConsoleScheme(Shell& shell, WebKitWebContext* context);
// notifications.cpp
void allowConsoleNotifications(WebKitWebContext* context);
void watchNotifications(Shell& shell, WebKitWebView* view);
void addNotificationActions(Shell& shell);

}  // namespace orvane::shell
