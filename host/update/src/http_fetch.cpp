/*
 * Runs each HTTP GET on its own libcurl easy handle. httpGet parses the address, sets the transfer
 * options and passes a Transfer record to the onBody and onProgress callbacks, which record what
 * happened while curl_easy_perform runs. Afterwards those flags decide the failure stage: a bad
 * status is checked first, then a sink refusal, then the transport code. httpGetLimited wraps
 * httpGet with a body handler that collects into a string and stops once a byte limit is passed.
 */
#include "http_fetch.h"

#include <curl/curl.h>

#include <mutex>

#include "update_internal.h"

namespace orvane::update {
namespace {

// libcurl's global setup runs once per process, whichever thread fetches first.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared between httpGet and the callbacks for one transfer; began records that the status
// was checked and begin was called, so onBody does both only on its first call.
struct Transfer {
  CURL* easy = nullptr;
  RunContext* ctx = nullptr;
  const FetchHandlers* handlers = nullptr;
  bool began = false;
  bool badStatus = false;
  bool sinkRefused = false;
  long status = 0;
};

// The first body piece settles the status: anything but 200 aborts before the sink sees a byte.
// Returning CURL_WRITEFUNC_ERROR makes curl_easy_perform fail, and the flags tell httpGet why.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * count;
  if (!t->began) {
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->status);
    if (t->status != 200) {
      t->badStatus = true;
      return CURL_WRITEFUNC_ERROR;
    }
    t->began = true;
    if (t->handlers->begin && !t->handlers->begin()) {
      t->sinkRefused = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  if (len > 0 && t->handlers->body && !t->handlers->body(data, len)) {
    t->sinkRefused = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return len;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, so a cancelled context
// stops a request that is still running.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->ctx->cancelled() ? 1 : 0;
}

}  // namespace

bool httpGet(RunContext& ctx, const std::string& url, const FetchHandlers& handlers, FetchFailure& failure) {
  globalInit();
  // Resets the stage, status and cause, so a reused failure carries nothing from an earlier call.
  failure = {};

  CURLU* parsed = curl_url();
  if (parsed == nullptr) {
    failure.stage = FetchFailure::Stage::build;
    failure.cause = "out of memory";
    return false;
  }
  if (CURLUcode uc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0); uc != CURLUE_OK) {
    curl_url_cleanup(parsed);
    failure.stage = FetchFailure::Stage::build;
    failure.cause = std::string("parse \"") + url + "\": " + curl_url_strerror(uc);
    return false;
  }

  Transfer t;
  t.easy = curl_easy_init();
  t.ctx = &ctx;
  t.handlers = &handlers;
  if (t.easy == nullptr) {
    curl_url_cleanup(parsed);
    failure.stage = FetchFailure::Stage::build;
    failure.cause = "out of memory";
    return false;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  // The easy handle uses the parsed address handle, so parsed is freed only after the easy handle
  // is cleaned up.
  curl_easy_setopt(t.easy, CURLOPT_CURLU, parsed);
  curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(t.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(t.easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(t.easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(kRequestTimeout.count()));
  curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
  // Progress reporting must be switched on, or the cancellation callback is never called.
  curl_easy_setopt(t.easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(t.easy, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(t.easy, CURLOPT_XFERINFODATA, &t);

  bool ok = false;
  if (ctx.cancelled()) {
    failure.stage = FetchFailure::Stage::send;
    failure.cause = "context canceled";
  } else {
    CURLcode rc = curl_easy_perform(t.easy);
    if (t.badStatus) {
      failure.stage = FetchFailure::Stage::status;
      failure.status = t.status;
    } else if (t.sinkRefused) {
      failure.stage = FetchFailure::Stage::sink;
    } else if (rc != CURLE_OK) {
      failure.stage = t.began ? FetchFailure::Stage::body : FetchFailure::Stage::send;
      if (rc == CURLE_ABORTED_BY_CALLBACK && ctx.cancelled())
        failure.cause = "context canceled";
      else
        failure.cause = std::string(curl_easy_strerror(rc)) + (errbuf[0] ? std::string(": ") + errbuf : "");
    } else {
      // A request with an empty body gets here without onBody having run, so the status check and
      // the begin hook happen here instead; the !t.began guard keeps begin from running twice.
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
      if (t.status != 200) {
        failure.stage = FetchFailure::Stage::status;
        failure.status = t.status;
      } else if (!t.began && handlers.begin && !handlers.begin()) {
        failure.stage = FetchFailure::Stage::sink;
      } else {
        ok = true;
      }
    }
  }
  curl_easy_cleanup(t.easy);
  curl_url_cleanup(parsed);
  return ok;
}

bool httpGetLimited(RunContext& ctx, const std::string& url, std::size_t limit, std::string& out, bool& overLimit,
                    FetchFailure& failure) {
  out.clear();
  overLimit = false;
  FetchHandlers handlers;
  handlers.body = [&](const char* data, std::size_t size) {
    // out never holds more than limit + 1 bytes. With limit 10, 8 bytes held and a 5-byte piece,
    // room is 3 and out grows to 11; overLimit is set and returning false stops the request as
    // Stage::sink.
    std::size_t room = limit + 1 - out.size();
    out.append(data, size < room ? size : room);
    if (out.size() > limit) {
      overLimit = true;
      return false;
    }
    return true;
  };
  return httpGet(ctx, url, handlers, failure);
}

}  // namespace orvane::update
