import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startDevServer, startMcpStandIn, type DevServer, type McpStandIn } from "../src/server.ts";
import { readMcpBody } from "../src/features/tools.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let mcp: McpStandIn;
let token: string;
let userId: string;
before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => {} });
  mcp = await startMcpStandIn(["lookup_order", "create_ticket"]);
  token = (await signIn(server)).access_token;
  userId = (await call(server, "/api/v1/me/state", { token })).body.payload.user_id;
});
after(async () => {
  await mcp.close();
  await server.close();
});

describe("MCP servers", () => {
  it("probes both transports, sending the key and headers, and times out a hanging server", async () => {
    const probe = (endpoint: string) => call(server, "/api/v1/tools/mcp/test", { token, body: { endpoint: `${mcp.url}${endpoint}`, api_key: "k-123", headers: { "X-Tenant": "demo" } } });
    const http = await probe("/mcp");
    assert.deepEqual(http.body.payload, { protocol: "streamable_http", tool_count: 2, tool_names: ["lookup_order", "create_ticket"] });
    assert.equal(mcp.seen.at(-1)?.authorization, "Bearer k-123");
    assert.equal(mcp.seen.at(-1)?.["x-tenant"], "demo");
    assert.equal(mcp.seen.at(-1)?.["mcp-session-id"], "standin-session");
    const sse = await probe("/sse");
    assert.equal(sse.body.payload.protocol, "sse");
    assert.equal(sse.body.payload.tool_count, 2);

    const refused = await probe("/refuse");
    assert.equal(refused.body.code, 10001);
    assert.match(refused.body.message, /MCP probe failed: the server answered HTTP 401/);
    await call(server, "/__control/tools/probe-timeout", { body: { ms: 300 } });
    const hung = await probe("/hang");
    assert.match(hung.body.message, /timed out/);
    await call(server, "/__control/tools/probe-timeout", { body: {} });
    assert.ok(![refused.text, hung.text].some((t) => t.includes("k-123")), "the key is never in a message");
  });

  it("creates, renames and deletes; discovered tools join the tool list and can be removed", async () => {
    const created = await call(server, "/api/v1/tools/mcp", { token, body: { name: "orders", endpoint: `${mcp.url}/mcp`, api_key: "", headers: {} } });
    assert.equal(created.body.payload.ready, true);
    assert.equal(created.body.payload.tool_count, 2);
    const tools = await call(server, `/api/v1/users/${userId}/tools`, { token });
    assert.ok(tools.body.payload.some((t: { tool_id: string }) => t.tool_id === "mcp.orders.lookup_order"));
    assert.equal((await call(server, "/api/v1/users/someone-else/tools", { token })).status, 403);

    const renamed = await call(server, "/api/v1/tools/mcp/orders", { token, body: { name: "orders-2", endpoint: `${mcp.url}/refuse`, headers: {} } });
    assert.equal(renamed.body.payload.name, "orders-2");
    assert.equal(renamed.body.payload.ready, false, "a failed probe saves the server as not ready");
    assert.deepEqual((await call(server, "/api/v1/tools/mcp", { token })).body.payload.map((s: { name: string }) => s.name), ["orders-2"]);
    assert.equal((await call(server, "/api/v1/tools/mcp/orders-2", { token, method: "DELETE" })).status, 200);
    assert.equal((await call(server, "/api/v1/tools/mcp/orders-2", { token, method: "DELETE" })).status, 404);

    assert.equal((await call(server, "/api/v1/tools/builtin.read_file", { token, method: "DELETE" })).status, 403);
    assert.equal((await call(server, "/api/v1/tools/external.crm_lookup", { token, method: "DELETE" })).status, 200);
    assert.equal((await call(server, "/api/v1/tools/external.crm_lookup", { token })).status, 404);
  });

  it("refuses configurations that are not http(s) or carry broken headers, without running anything", () => {
    for (const [body, message] of [
      [{ name: "a", endpoint: "file:///etc/passwd" }, /http or https/],
      [{ name: "a", endpoint: "npx -y server; rm -rf ~" }, /not a URL/],
      [{ name: "a", endpoint: "http://user:pw@host/mcp" }, /user name or password/],
      [{ name: "a", endpoint: "http://h/mcp", headers: { "X-A": "v\r\nInjected: 1" } }, /line breaks/],
      [{ name: "a", endpoint: "http://h/mcp", headers: { "Bad Name": "v" } }, /not a valid header name/],
      [{ name: "a/b", endpoint: "http://h/mcp" }, /slashes/],
      [{ name: "", endpoint: "http://h/mcp" }, /name is required/],
    ] as const) {
      assert.throws(() => readMcpBody(body), message);
    }
  });
});
