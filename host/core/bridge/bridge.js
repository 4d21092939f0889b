// window.orvaneHost: the host's bound methods and window runtime as promises.
// Each shell puts `const orvaneTransport = (method, args) => Promise<reply>`
// in front of this script; reply is the JSON text (or the parsed object)
// {"result": ...} or {"error": "..."}.
const orvaneCall = (method, args) =>
  Promise.resolve()
    .then(() => orvaneTransport(method, args))
    .then((reply) => {
      const message = typeof reply === "string" ? JSON.parse(reply) : reply;
      if (message === null || typeof message !== "object") {
        throw new Error("invalid reply from the host");
      }
      if (Object.prototype.hasOwnProperty.call(message, "error")) {
        throw new Error(String(message.error));
      }
      return message.result === null ? undefined : message.result;
    });

const orvaneMethod = (name) => (...args) => orvaneCall(name, args);

Object.defineProperty(window, "orvaneHost", {
  value: Object.freeze({
    App: Object.freeze({
      GetLocalAgentState: orvaneMethod("GetLocalAgentState"),
      SetWorkspace: orvaneMethod("SetWorkspace"),
      SetServerBaseURI: orvaneMethod("SetServerBaseURI"),
      GetServerBaseURI: orvaneMethod("GetServerBaseURI"),
      GetClientUpdateInfo: orvaneMethod("GetClientUpdateInfo"),
      StartClientUpdate: orvaneMethod("StartClientUpdate"),
    }),
    runtime: Object.freeze({
      WindowIsFullscreen: () => orvaneCall("WindowIsFullscreen", []).then((v) => v === true),
    }),
  }),
  configurable: false,
  enumerable: false,
  writable: false,
});
