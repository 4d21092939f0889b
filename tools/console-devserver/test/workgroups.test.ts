import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

const dataDir = mkdtempSync(join(tmpdir(), "workgroups-"));
after(() => rmSync(dataDir, { recursive: true, force: true }));

async function seeded(server: DevServer, body: Record<string, unknown> = {}) {
  const r = await call(server, "/__control/workgroups/seed", { body });
  assert.equal(r.status, 200, r.text);
  return r.body.payload;
}

describe("work groups", () => {
  it("drafts, adds agents and edges, publishes, lists versions and keeps all of it across restarts", async () => {
    let server = await startDevServer({ listen: "127.0.0.1:0", dataDir, control: true, log: () => undefined });
    let token = (await signIn(server)).access_token;
    const group = await seeded(server, { agents: 2, edges: "chain" });
    const id = group.work_group.work_group_id;
    assert.equal(group.draft_version, null);
    assert.equal(group.draft_agents, null);
    assert.equal(group.agents.agents.length, 3);
    assert.equal(group.edges.edges.length, 2);
    assert.equal(group.active_version.status, "active");

    // editing needs a draft
    const early = await call(server, `/api/v1/workgroups/${id}/edges`, { token, body: { source_agent_id: "a", target_agent_id: "b" } });
    assert.equal(early.status, 409);

    const draft = (await call(server, `/api/v1/workgroups/${id}/draft`, { token, method: "POST" })).body.payload;
    assert.equal(draft.draft_version.status, "draft");
    assert.equal(draft.draft_version.version_no, 2);
    assert.equal(draft.draft_agents.agents.length, 3);
    // a second draft request returns the same draft
    const again = (await call(server, `/api/v1/workgroups/${id}/draft`, { token, method: "POST" })).body.payload;
    assert.equal(again.draft_version.version_id, draft.draft_version.version_id);

    const added = await call(server, `/api/v1/workgroups/${id}/agents`, {
      token,
      body: { agent_definition: null, agent_definition_id: "agent-reviewer" },
    });
    assert.equal(added.status, 200, added.text);
    assert.equal(added.body.payload.agent.agent_definition.id, "agent-reviewer");
    assert.equal(added.body.payload.agent.session_id, added.body.payload.session.id);
    const custom = await call(server, `/api/v1/workgroups/${id}/agents`, {
      token,
      body: { agent_definition: { id: "", current_role: { role_name: "Writer", role_brief: "Writes" } }, agent_definition_id: "" },
    });
    assert.equal(custom.body.payload.agent.agent_definition.is_temp, true);
    const newId = added.body.payload.agent.agent_id;
    const writerSession = custom.body.payload.agent.session_id;
    // an edge may name its ends by session id
    const edge = await call(server, `/api/v1/workgroups/${id}/edges`, { token, body: { source_agent_id: newId, target_agent_id: writerSession } });
    assert.equal(edge.status, 200, edge.text);
    assert.equal(edge.body.payload.target_agent_id, writerSession);

    const published = (await call(server, `/api/v1/workgroups/${id}/publish`, { token, method: "POST" })).body.payload;
    assert.equal(published.draft_version, null);
    assert.equal(published.agents.agents.length, 5);
    assert.equal(published.edges.edges.length, 3);
    // another window publishing the same draft again is told there is none
    const second = await call(server, `/api/v1/workgroups/${id}/publish`, { token, method: "POST" });
    assert.equal(second.status, 409);
    assert.match(second.body.message, /no draft version/);
    await server.close();

    server = await startDevServer({ listen: "127.0.0.1:0", dataDir, control: true, log: () => undefined });
    token = (await signIn(server)).access_token;
    const versions = (await call(server, `/api/v1/workgroups/${id}/versions`, { token })).body.payload;
    assert.deepEqual(versions.map((v: { version_no: number; status: string }) => [v.version_no, v.status]), [
      [2, "active"],
      [1, "archived"],
    ]);
    const old = (await call(server, `/api/v1/workgroups/${id}/versions/${versions[1].version_id}`, { token })).body.payload;
    assert.equal(old.agents.agents.length, 3);
    assert.equal(old.work_group.work_group_id, id);
    const list = (await call(server, "/api/v1/workgroups", { token })).body.payload;
    assert.equal(list.find((o: { work_group: { work_group_id: string } }) => o.work_group.work_group_id === id).agents.agents.length, 5);
    await server.close();
  });

  it("refuses self-edges, repeats, missing agents, deleting the manager, blank titles and other users' groups", async () => {
    const server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => undefined });
    const token = (await signIn(server)).access_token;
    const group = await seeded(server, { agents: 2, edges: "none", draft: true });
    const id = group.work_group.work_group_id;
    const [manager, a, b] = group.draft_agents.agents.map((x: { agent_id: string }) => x.agent_id);
    const edge = (s: string, t: string) => call(server, `/api/v1/workgroups/${id}/edges`, { token, body: { source_agent_id: s, target_agent_id: t } });
    assert.equal((await edge(a, b)).status, 200);
    // a cycle is allowed
    assert.equal((await edge(b, a)).status, 200);
    for (const [s, t, status, message] of [
      [a, a, 400, /itself/],
      [a, b, 409, /already connected/],
      [a, "missing", 404, /target_agent_id/],
      ["", b, 400, /required/],
    ] as const) {
      const r = await edge(s, t);
      assert.equal(r.status, status, `${s}->${t}`);
      assert.match(r.body.message, message);
    }
    const delManager = await call(server, `/api/v1/workgroups/${id}/agents/${manager}`, { token, method: "DELETE" });
    assert.equal(delManager.status, 400);
    // deleting an agent takes its edges with it
    assert.equal((await call(server, `/api/v1/workgroups/${id}/agents/${a}`, { token, method: "DELETE" })).status, 200);
    const after = (await call(server, "/api/v1/workgroups", { token })).body.payload[0];
    assert.equal(after.draft_edges.edges.length, 0);
    assert.equal(after.draft_agents.agents.length, 2);

    for (const [body, pattern] of [
      [{ agent_definition: null, agent_definition_id: "" }, /choose an agent definition/],
      [{ agent_definition: { current_role: { role_name: " " } }, agent_definition_id: "" }, /role_name is required/],
      [{ agent_definition: null, agent_definition_id: "nope" }, /names no agent definition/],
    ] as const) {
      const r = await call(server, `/api/v1/workgroups/${id}/agents`, { token, body });
      assert.match(r.body.message, pattern);
    }
    assert.equal((await call(server, `/api/v1/workgroups/${id}`, { token, body: { title: "   " } })).status, 400);
    const renamed = await call(server, `/api/v1/workgroups/${id}`, { token, body: { title: "  <b>Release</b>  " } });
    assert.equal(renamed.body.payload.title, "<b>Release</b>");

    await call(server, "/__control/users", { body: { user_name: "other", password: "other-password" } });
    const otherToken = (await signIn(server, "other", "other-password")).access_token;
    assert.deepEqual((await call(server, "/api/v1/workgroups", { token: otherToken })).body.payload, []);
    assert.equal((await call(server, `/api/v1/workgroups/${id}/versions`, { token: otherToken })).status, 404);
    assert.equal((await call(server, `/api/v1/workgroups/${id}`, { token: otherToken, method: "DELETE" })).status, 404);
    assert.equal((await call(server, `/api/v1/workgroups/${id}`, { token, method: "DELETE" })).status, 200);
    assert.deepEqual((await call(server, "/api/v1/workgroups", { token })).body.payload, []);
    await server.close();
  });

  it("seeds a 400-agent group with history in one call", async () => {
    const server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => undefined });
    const token = (await signIn(server)).access_token;
    const group = await seeded(server, { agents: 400, edges: "cycle", history: 2 });
    assert.equal(group.agents.agents.length, 401);
    const versions = (await call(server, `/api/v1/workgroups/${group.work_group.work_group_id}/versions`, { token })).body.payload;
    assert.deepEqual(versions.map((v: { status: string }) => v.status), ["active", "archived", "archived"]);
    assert.equal((await call(server, "/__control/workgroups/seed", { body: { agents: -1 } })).status, 400);
    await server.close();
  });
});
