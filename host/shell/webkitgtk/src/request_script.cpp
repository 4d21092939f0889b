/*
 * Builds the page script that wraps fetch and XMLHttpRequest for requests to the console origin.
 * consoleRequestScript declares the orvane constants the fixed script reads, each as a JSON string
 * literal or a number, then appends the script. A console request either goes through the window
 * with the request key and a fresh id, with its abort hooked to post that id, or goes to the
 * upload origin with the key but no id. When the upload origin is empty, bodies that need it are
 * rejected in the page.
 */
#include "request_script.h"

#include <nlohmann/json.hpp>

#include "page_aborts.h"
#include "request_gate.h"

namespace orvane::shell {
namespace {

// The `orvane...` constants it uses are declared in front of it.
constexpr const char* kScript = R"JS(
(() => {
  const KEY_HEADER = orvaneRequestKeyHeader;
  const ID_HEADER = orvaneRequestIdHeader;
  const nativeFetch = window.fetch;
  const NativeRequest = window.Request;
  const NativeHeaders = window.Headers;
  const NativeBlob = window.Blob;
  const NativeFormData = window.FormData;
  const NativeStream = window.ReadableStream;
  const xhr = window.XMLHttpRequest.prototype;
  const nativeOpen = xhr.open;
  const nativeSend = xhr.send;
  const nativeSetHeader = xhr.setRequestHeader;
  const nativeAbort = xhr.abort;
  const INIT_FIELDS = ["method", "headers", "body", "mode", "credentials", "cache", "redirect", "referrer",
    "referrerPolicy", "integrity", "keepalive", "signal", "priority", "duplex"];

  const consoleURL = (raw) => {
    let url;
    try {
      url = new URL(raw, document.baseURI);
    } catch {
      return null;
    }
    return url.protocol === "orvane:" && url.host === "console" ? url : null;
  };
  // Bodies the window cannot be given go to the upload listener: Blob, File,
  // FormData and streams. So do page bytes that may be longer than the window
  // reads ahead (a string's UTF-8 form is at most three bytes per code unit),
  // so that they too go out with their length; without a listener they stay
  // on the window's way and go out chunked.
  const mayBeLong = (body) => {
    if (typeof body === "string") return body.length * 3 > orvaneKnownLengthLimit;
    if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return body.byteLength > orvaneKnownLengthLimit;
    return false;
  };
  const cannotBeGiven = (body) =>
    body instanceof NativeBlob || body instanceof NativeFormData || (NativeStream && body instanceof NativeStream);
  const needsUploadRoute = (body) => cannotBeGiven(body) || (orvaneUploadOrigin !== "" && mayBeLong(body));
  const uploadURL = (url) => orvaneUploadOrigin + url.pathname + url.search;

  // The window is not told when the page aborts a request it serves, so each
  // request through the window carries an id, and an abort is posted to the
  // window under that id.
  const idTag = Math.random().toString(36).slice(2, 10) || "0";
  let sentCount = 0;
  const nextId = () => idTag + "-" + (++sentCount).toString(36);
  const tellAbort = (id) => {
    nativeFetch.call(window, orvaneConsoleOrigin + orvaneAbortPath + "?id=" + id,
      { method: "POST", headers: { [KEY_HEADER]: orvaneRequestKey } }).catch(() => {});
  };
  const noUploadRoute = () => new TypeError("uploads are not available in this window");

  const wrappedFetch = function fetch(input, init) {
    const url = consoleURL(input instanceof NativeRequest ? input.url : String(input));
    if (!url) return nativeFetch.call(window, input, init);
    // Each option is read once, so the body checked is the body sent.
    const options = {};
    if (init !== undefined && init !== null) {
      for (const field of INIT_FIELDS) {
        const value = init[field];
        if (value !== undefined) options[field] = value;
      }
    }
    const fromRequest = input instanceof NativeRequest;
    const requestBody = fromRequest && !("body" in options) && input.method !== "GET" && input.method !== "HEAD" &&
      input.body !== null;
    if (!needsUploadRoute(options.body) && !requestBody) {
      let request;
      try {
        request = new NativeRequest(input, options);
        request.headers.set(KEY_HEADER, orvaneRequestKey);
        request.headers.set(ID_HEADER, nextId());
      } catch (e) {
        return Promise.reject(e);
      }
      const id = request.headers.get(ID_HEADER);
      request.signal.addEventListener("abort", () => tellAbort(id), { once: true });
      return nativeFetch.call(window, request);
    }
    if (!orvaneUploadOrigin) return Promise.reject(noUploadRoute());
    return (async () => {
      const headers = new NativeHeaders(options.headers !== undefined ? options.headers : fromRequest ? input.headers : undefined);
      headers.set(KEY_HEADER, orvaneRequestKey);
      const body = requestBody ? await input.blob() : options.body;
      const sent = {
        method: options.method ?? (fromRequest ? input.method : "GET"),
        headers,
        body,
        mode: "cors",
        credentials: "omit",
        cache: "no-store",
        redirect: options.redirect ?? (fromRequest ? input.redirect : "follow"),
        signal: options.signal ?? (fromRequest ? input.signal : undefined),
      };
      if (NativeStream && body instanceof NativeStream) sent.duplex = "half";
      return nativeFetch.call(window, uploadURL(url), sent);
    })();
  };
  window.fetch = wrappedFetch;

  const state = new WeakMap();
  xhr.open = function open(method, url, ...rest) {
    state.set(this, { method: String(method), url: consoleURL(String(url)), rest, headers: [] });
    return nativeOpen.call(this, method, url, ...rest);
  };
  xhr.setRequestHeader = function setRequestHeader(name, value) {
    const s = state.get(this);
    if (s) s.headers.push([name, value]);
    return nativeSetHeader.call(this, name, value);
  };
  xhr.send = function send(body) {
    const s = state.get(this);
    if (s && s.url) {
      if (needsUploadRoute(body)) {
        if (!orvaneUploadOrigin) throw noUploadRoute();
        nativeOpen.call(this, s.method, uploadURL(s.url), ...s.rest);
        for (const [name, value] of s.headers) nativeSetHeader.call(this, name, value);
      } else {
        s.id = nextId();
        nativeSetHeader.call(this, ID_HEADER, s.id);
      }
      nativeSetHeader.call(this, KEY_HEADER, orvaneRequestKey);
    }
    return nativeSend.call(this, body);
  };
  xhr.abort = function abort() {
    const s = state.get(this);
    if (s && s.id && this.readyState !== XMLHttpRequest.DONE) tellAbort(s.id);
    return nativeAbort.call(this);
  };
})();
)JS";

std::string literal(const std::string& text) {
  // A JSON string is also a JavaScript string literal, so quotes, backslashes or control
  // characters in the key or origin cannot end it early. The replace handler substitutes invalid
  // UTF-8 instead of throwing.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string consoleRequestScript(const std::string& key, const std::string& uploadOrigin) {
  // The declarations sit inside this block, so they stay out of the page's global scope and other
  // page scripts cannot see or redeclare them.
  std::string script = "{\n";
  script += "const orvaneRequestKeyHeader = " + literal(std::string(rules::kRequestKeyHeader)) + ";\n";
  script += "const orvaneRequestKey = " + literal(key) + ";\n";
  script += "const orvaneUploadOrigin = " + literal(uploadOrigin) + ";\n";
  // The limit goes in as a plain number, 4194304. A string counts as possibly long above 1398101
  // code units, since 1398102 × 3 = 4194306 exceeds it; with an upload origin, such a string takes
  // the upload route.
  script += "const orvaneKnownLengthLimit = " + std::to_string(rules::kKnownLengthLimit) + ";\n";
  script += "const orvaneRequestIdHeader = " + literal(std::string(rules::kRequestIdHeader)) + ";\n";
  script += "const orvaneConsoleOrigin = " + literal(std::string(rules::kConsoleOrigin)) + ";\n";
  // The script posts to origin, path and "?id=" plus its own id. That id is a random base-36 tag
  // of at most eight characters, '-', and a base-36 count, using only characters that
  // validRequestId accepts, so abortNoticeId can read it back.
  script += "const orvaneAbortPath = " + literal(std::string(rules::kAbortPath)) + ";\n";
  // fetch copies the init fields once, so the body checked is the body sent. A plain body goes
  // through the window with key, id and a signal listener that posts the id. A Blob, FormData,
  // stream or a Request carrying its own body goes to the upload origin without an id.
  // XMLHttpRequest records open's arguments and headers so that send can reopen toward the upload
  // origin and replay them. Its abort posts the id only when the request has one and is not done.
  script += kScript;
  script += "}\n";
  return script;
}

}  // namespace orvane::shell
