// One table of the bound methods (host/core/bound-methods.json); the three
// places that list them must agree with it: the page script bridge.js, the
// console's typed host bridge, and App's dispatch.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

const read = (path) => readFileSync(new URL(path, import.meta.url), "utf8");
const table = JSON.parse(read("../core/bound-methods.json")).methods;
const byObject = (object) =>
  Object.fromEntries(table.filter((m) => m.object === object).map((m) => [m.name, m.args.length]));

test("the table is well formed", () => {
  const names = new Set();
  for (const m of table) {
    assert.ok(["App", "runtime"].includes(m.object), `${m.name}: object ${m.object}`);
    assert.match(m.name, /^[A-Z][A-Za-z]+$/);
    assert.ok(Array.isArray(m.args) && m.args.every((a) => typeof a === "string"), `${m.name}: args`);
    assert.ok(!names.has(m.name), `${m.name} listed twice`);
    names.add(m.name);
  }
});

test("bridge.js defines exactly the table's methods and passes their arguments", async () => {
  const calls = [];
  const window = {};
  new Function("window", "orvaneTransport", `"use strict";\n${read("../core/bridge/bridge.js")}`)(window, (method, args) => {
    calls.push([method, args]);
    return Promise.resolve({ result: null });
  });
  for (const object of ["App", "runtime"]) {
    const expected = byObject(object);
    assert.deepEqual(Object.keys(window.orvaneHost[object]).sort(), Object.keys(expected).sort(), object);
    for (const [name, count] of Object.entries(expected)) {
      const args = Array.from({ length: count }, (_, i) => `arg${i}`);
      await window.orvaneHost[object][name](...args);
      assert.deepEqual(calls.at(-1), [name, args], `${object}.${name}`);
    }
  }
});

// Members of `interface <name> { ... }` with their parameter counts.
function interfaceMembers(source, name) {
  const body = new RegExp(`export interface ${name} \\{([^}]*)\\}`).exec(source)?.[1];
  assert.ok(body, `interface ${name} not found`);
  const members = {};
  for (const m of body.matchAll(/^\s*(\w+)\?:\s*\(([^)]*)\)\s*=>/gm)) {
    members[m[1]] = m[2].trim() === "" ? 0 : m[2].split(",").length;
  }
  return members;
}

test("the console's typed host bridge declares the table's methods with their argument counts", () => {
  const source = read("../../frontend/src/desktop-runtime/host-bridge.ts");
  assert.deepEqual(interfaceMembers(source, "HostApp"), byObject("App"));
  assert.deepEqual(interfaceMembers(source, "HostRuntime"), byObject("runtime"));
});

test("App dispatches the table's App methods with their argument counts", () => {
  const source = read("../core/src/app.cpp");
  const list = /kMethods\[\] = \{(.*?)\};/s.exec(source)?.[1];
  assert.ok(list, "App's method list not found");
  const dispatched = Object.fromEntries([...list.matchAll(/\{"(\w+)", (\d+)\}/g)].map((m) => [m[1], Number(m[2])]));
  assert.deepEqual(dispatched, byObject("App"));
  const shellAnswered = table.filter((m) => m.handler === "shell").map((m) => m.name);
  assert.deepEqual(shellAnswered, ["WindowIsFullscreen"], "methods the shells answer themselves");
  assert.match(read("../core/include/orvane/bridge_message.h"), /kWindowIsFullscreen = "WindowIsFullscreen"/);
});
