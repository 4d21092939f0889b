import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { features } from "../src/features/index.ts";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let token: string;
let mainId: string;

before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => {}, features });
  token = (await signIn(server)).access_token;
  mainId = (await call(server, "/api/v1/sessions/ensure-main", { token })).body.payload.id;
});
after(() => server.close());

const create = (body: unknown, parent = mainId) =>
  call(server, `/api/v1/sessions/${parent}/expert-sessions`, { token, body });

describe("expert sessions", () => {
  it("creates a session run by the expert under the parent, with the purpose and the expert's capabilities", async () => {
    const r = await create({ agent_definition_id: "agent-researcher", name: "  Sources  ", purpose: "project" });
    assert.equal(r.status, 200);
    const s = r.body.payload;
    assert.deepEqual([s.name, s.purpose, s.parent_session_id, s.session_type, s.can_delete], ["Sources", "project", mainId, "sub", true]);
    assert.match(s.id, /^[0-9a-f]+$/);
    const meta = (await call(server, `/api/v1/sessions/${s.id}/meta`, { token })).body.payload;
    assert.equal(meta.agent_definition.id, "agent-researcher");
    const page = (await call(server, "/api/v1/sessions/page?query=Sources", { token })).body.payload;
    assert.deepEqual(page.items.map((x: { id: string }) => x.id), [s.id]);
  });

  for (const [label, body, parent, status, message] of [
    ["no expert", { name: "x" }, "", 400, "agent_definition_id is required"],
    ["an unknown expert", { agent_definition_id: "nope", name: "x" }, "", 404, "no agent definition with this id"],
    ["a blank name", { agent_definition_id: "agent-researcher", name: "  " }, "", 400, "name is required"],
    ["a 10 KB name", { agent_definition_id: "agent-researcher", name: "n".repeat(10240) }, "", 400, "name is longer than 200 characters"],
    ["an unknown purpose", { agent_definition_id: "agent-researcher", name: "x", purpose: "team_agent" }, "", 400, 'purpose must be "" or "project"'],
    ["a parent that is not there", { agent_definition_id: "agent-researcher", name: "x" }, "abc123", 404, "session not found"],
  ] as const) {
    it(`refuses ${label}`, async () => {
      const r = await create(body, parent || mainId);
      assert.equal(r.status, status);
      assert.equal(r.body.message, message);
    });
  }
});

describe("session meta", () => {
  let id: string;
  before(async () => {
    id = (await create({ agent_definition_id: "agent-reviewer", name: "Meta" })).body.payload.id;
  });
  const save = (body: unknown) => call(server, `/api/v1/sessions/${id}/meta`, { token, body });
  const full = {
    agent_definition: { current_role: { role_brief: "Be brief." } },
    model_name: "",
    llm_policy: { temperature: 0.2 },
    selected_skill_ids: ["s1", "s1", "s2"],
    selected_tool_ids: ["t1"],
  };

  it("saves the five fields and answers the meta, which a read returns", async () => {
    const r = await save(full);
    assert.equal(r.status, 200);
    assert.deepEqual(r.body.payload.selected_skill_ids, ["s1", "s2"]);
    const meta = (await call(server, `/api/v1/sessions/${id}/meta`, { token })).body.payload;
    assert.equal(meta.agent_definition.current_role.role_brief, "Be brief.");
    assert.deepEqual(meta.llm_policy, { temperature: 0.2 });
    assert.deepEqual(meta.selected_tool_ids, ["t1"]);
    assert.equal(meta.parent_session_id, mainId);
  });

  for (const [label, change, message] of [
    ["a policy that is a list", { llm_policy: [] }, "llm_policy must be a JSON object"],
    ["an unknown model", { model_name: "no-such-model" }, "unknown model: no-such-model"],
    ["a prompt over 16384 characters", { agent_definition: { current_role: { role_brief: "p".repeat(16385) } } }, "the agent prompt is longer than 16384 characters"],
    ["an extra key", { goal: "x" }, "unknown field: goal"],
    ["ids that are not strings", { selected_tool_ids: [1] }, "selected_tool_ids must be a list of ids"],
  ] as const) {
    it(`refuses ${label} and keeps what was saved`, async () => {
      const r = await save({ ...full, ...change });
      assert.equal(r.status, 400);
      assert.equal(r.body.message, message);
      const meta = (await call(server, `/api/v1/sessions/${id}/meta`, { token })).body.payload;
      assert.deepEqual(meta.llm_policy, { temperature: 0.2 });
    });
  }

  it("a deleted session's meta is gone", async () => {
    const other = (await create({ agent_definition_id: "agent-reviewer", name: "Gone" })).body.payload.id;
    const del = await call(server, `/api/v1/sessions/${other}/commands`, { token, body: { command: "/delete" } });
    assert.equal(del.status, 200);
    assert.equal((await call(server, `/api/v1/sessions/${other}/meta`, { token })).status, 404);
  });
});

describe("many sessions", () => {
  it("the control call adds 2,000 sessions that page 100 at a time", async () => {
    const r = await call(server, "/__control/sessions/bulk", { body: { count: 2000, prefix: "Bulk" } });
    assert.equal(r.status, 200);
    assert.equal(r.body.payload.count, 2000);
    const last = (await call(server, "/api/v1/sessions/page?page=20&page_size=100&query=Bulk", { token })).body.payload;
    assert.deepEqual([last.items.length, last.total], [100, 2000]);
    const bad = await call(server, "/__control/sessions/bulk", { body: { count: 0 } });
    assert.equal(bad.status, 400);
  });
});
