// The page bridge over a fake transport: replies become resolved or rejected
// promises the way the console expects.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

const source = readFileSync(new URL("../core/bridge/bridge.js", import.meta.url), "utf8");

function install(transport) {
  const window = {};
  new Function("window", "orvaneTransport", `"use strict";\n${source}`)(window, transport);
  return window.orvaneHost;
}

test("calls carry the method and arguments and resolve with the result", async () => {
  const calls = [];
  const host = install((method, args) => {
    calls.push([method, args]);
    return Promise.resolve(JSON.stringify({ result: { workspace: args[0] } }));
  });
  assert.deepEqual(await host.App.SetWorkspace(" w "), { workspace: " w " });
  assert.deepEqual(calls, [["SetWorkspace", [" w "]]]);
});

test("replies map to values, undefined and errors", async () => {
  const cases = [
    [{ result: "http://h" }, "http://h"],
    ['{"result":null}', undefined],
    [{ result: false }, false],
  ];
  for (const [reply, expected] of cases) {
    const host = install(() => Promise.resolve(reply));
    assert.equal(await host.App.GetServerBaseURI(), expected);
  }
  const failing = install(() => Promise.resolve('{"error":"server base URI must be an http or https URL"}'));
  await assert.rejects(failing.App.SetServerBaseURI("x"), (e) => e instanceof Error && e.message === "server base URI must be an http or https URL");
  const broken = install(() => Promise.reject(new Error("transport down")));
  await assert.rejects(broken.App.StartClientUpdate(), /transport down/);
  const garbage = install(() => Promise.resolve("42"));
  await assert.rejects(garbage.App.GetLocalAgentState(), /invalid reply/);
});

test("the runtime's full-screen answer is a boolean and the object is frozen", async () => {
  for (const [reply, expected] of [[{ result: true }, true], [{ result: "yes" }, false]]) {
    const host = install(() => Promise.resolve(reply));
    assert.equal(await host.runtime.WindowIsFullscreen(), expected);
  }
  const host = install(() => Promise.resolve({ result: null }));
  assert.throws(() => { host.App.SetWorkspace = null; }, TypeError);
  assert.deepEqual(Object.keys(host.App).sort(), [
    "GetClientUpdateInfo", "GetLocalAgentState", "GetServerBaseURI", "SetServerBaseURI", "SetWorkspace", "StartClientUpdate",
  ]);
});
