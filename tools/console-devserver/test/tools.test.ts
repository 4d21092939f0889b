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

  it("global MCP servers: administrators only; every user sees their tools unless an own server overrides them", async () => {
    await call(server, "/__control/users", { body: { user_name: "olga", password: "olga-pass-1", is_admin: false } });
    const olga = (await signIn(server, "olga", "olga-pass-1")).access_token;
    const olgaId = (await call(server, "/api/v1/me/state", { token: olga })).body.payload.user_id;
    const company = { name: "company", endpoint: `${mcp.url}/mcp`, api_key: "", headers: {} };
    for (const [path, body] of [
      ["/api/v1/admin/config/mcp", company],
      ["/api/v1/admin/config/mcp/test", company],
      ["/api/v1/admin/config/mcp", undefined],
      ["/api/v1/admin/tools", undefined],
    ] as const)
      assert.equal((await call(server, path, { token: olga, body })).status, 403, path);

    const created = await call(server, "/api/v1/admin/config/mcp", { token, body: company });
    assert.equal(created.body.payload.scope_type, "global");
    const toolsOfOlga = async () =>
      (await call(server, `/api/v1/users/${olgaId}/tools`, { token: olga })).body.payload as { tool_id: string; source: string; cleanup_allowed?: boolean; overrides_global?: boolean }[];
    const globalTool = (await toolsOfOlga()).find((t) => t.tool_id === "global_mcp.company.lookup_order");
    assert.equal(globalTool?.source, "global_mcp");
    assert.ok(!globalTool?.cleanup_allowed);
    assert.equal((await call(server, "/api/v1/tools/global_mcp.company.lookup_order", { token: olga, method: "DELETE" })).status, 403);
    assert.deepEqual((await call(server, "/api/v1/tools/mcp", { token: olga })).body.payload, [], "global servers are not in a user's own list");

    // Her own server named like the global one, offering the same tools, overrides it for her only.
    const own = await call(server, "/api/v1/tools/mcp", { token: olga, body: company });
    assert.equal(own.body.payload.overrides_global, true);
    const mine = await toolsOfOlga();
    assert.ok(!mine.some((t) => t.tool_id.startsWith("global_mcp.")));
    assert.equal(mine.find((t) => t.tool_id === "mcp.company.lookup_order")?.overrides_global, true);
    const demoTools = (await call(server, `/api/v1/users/${userId}/tools`, { token })).body.payload as { tool_id: string }[];
    assert.ok(demoTools.some((t) => t.tool_id === "global_mcp.company.lookup_order"));

    // Administrators remove a global tool for everyone, then the server.
    assert.equal((await call(server, "/api/v1/admin/tools/builtin.read_file", { token, method: "DELETE" })).status, 403);
    assert.equal((await call(server, "/api/v1/admin/tools/global_mcp.company.create_ticket", { token, method: "DELETE" })).status, 200);
    assert.equal((await call(server, "/api/v1/admin/tools/global_mcp.company.create_ticket", { token })).status, 404);
    assert.equal((await call(server, "/api/v1/admin/config/mcp/company", { token, method: "DELETE" })).status, 200);
    assert.deepEqual((await call(server, "/api/v1/admin/config/mcp", { token })).body.payload, []);
    assert.equal((await call(server, "/api/v1/tools/mcp", { token: olga })).body.payload[0].overrides_global, false);
  });

  it("administrators probe, rename and read global entries by their encoded names; others are refused", async () => {
    const admin = (path: string, init: { method?: string; body?: unknown; token?: string } = {}) =>
      call(server, `/api/v1/admin${path}`, { token, ...init });
    const crm = { name: "crm", endpoint: `${mcp.url}/sse`, api_key: "k-global", headers: { "X-Tenant": "acme" } };
    const probed = await admin("/config/mcp/test", { body: crm });
    assert.deepEqual(probed.body.payload, { protocol: "sse", tool_count: 2, tool_names: ["lookup_order", "create_ticket"] });
    assert.equal(mcp.seen.at(-1)?.authorization, "Bearer k-global");
    assert.equal(mcp.seen.at(-1)?.["x-tenant"], "acme");

    assert.equal((await admin("/config/mcp", { body: crm })).status, 200);
    const renamed = await admin("/config/mcp/crm", { body: { ...crm, name: "crm desk" } });
    assert.equal(renamed.status, 200);
    assert.equal(renamed.body.payload.name, "crm desk");
    assert.equal(renamed.body.payload.scope_type, "global");
    const listed = (await admin("/config/mcp")).body.payload as { name: string; api_key: string }[];
    assert.deepEqual(listed.map(({ name, api_key }) => ({ name, api_key })), [{ name: "crm desk", api_key: "k-global" }]);
    assert.equal((await admin("/config/mcp/crm", { method: "DELETE" })).status, 404, "the old name is gone");

    const toolPath = `/tools/${encodeURIComponent("global_mcp.crm desk.lookup_order")}`;
    const detail = await admin(toolPath);
    assert.equal(detail.body.payload.tool_id, "global_mcp.crm desk.lookup_order");
    assert.equal(detail.body.payload.cleanup_allowed, true);

    await call(server, "/__control/users", { body: { user_name: "piet", password: "piet-pass-1", is_admin: false } });
    const piet = (await signIn(server, "piet", "piet-pass-1")).access_token;
    for (const [path, method, body] of [
      ["/config/mcp/crm%20desk", "POST", crm],
      ["/config/mcp/crm%20desk", "DELETE", undefined],
      [toolPath, "GET", undefined],
      [toolPath, "DELETE", undefined],
    ] as const)
      assert.equal((await admin(path, { method, body, token: piet })).status, 403, `${method} ${path}`);

    assert.equal((await admin("/config/mcp/crm%20desk", { method: "DELETE" })).status, 200);
    assert.equal((await admin(toolPath)).status, 404);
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
