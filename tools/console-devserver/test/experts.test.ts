import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { startDevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

const dataDir = mkdtempSync(join(tmpdir(), "experts-"));
after(() => rmSync(dataDir, { recursive: true, force: true }));

const copyBody = (fields: Record<string, unknown> = {}) => ({
  id: "",
  current_role: { role_name: "My researcher", role_brief: "Reads" },
  llm_policy: { temperature: 0.2 },
  model_name: "",
  source_agent_definition_id: "agent-researcher",
  selected_tool_set_ids: [],
  selected_skill_ids: ["web"],
  selected_tool_ids: [],
  ...fields,
});

describe("experts", () => {
  it("lists public definitions, saves a personal copy, updates it and keeps it on disk across restarts", async () => {
    let server = await startDevServer({ listen: "127.0.0.1:0", dataDir, log: () => undefined });
    let token = (await signIn(server)).access_token;
    const listed = await call(server, "/api/v1/experts", { token });
    assert.deepEqual(listed.body.payload.map((d: { id: string }) => d.id), ["agent-researcher", "agent-reviewer", "agent-markup"]);

    const created = await call(server, "/api/v1/experts", { token, body: copyBody() });
    const copy = created.body.payload;
    assert.equal(copy.visibility, "private");
    assert.notEqual(copy.owner_user_id, "");
    assert.equal(copy.source_agent_definition_id, "agent-researcher");
    assert.deepEqual(copy.llm_policy, { temperature: 0.2 });

    const updated = await call(server, "/api/v1/experts", { token, body: copyBody({ id: copy.id, current_role: { role_name: "Renamed", role_brief: "" } }) });
    assert.equal(updated.body.payload.id, copy.id);
    assert.equal(updated.body.payload.current_role.role_name, "Renamed");
    await server.close();

    server = await startDevServer({ listen: "127.0.0.1:0", dataDir, log: () => undefined });
    token = (await signIn(server)).access_token;
    const effective = await call(server, "/api/v1/experts/effective", { token });
    assert.equal(effective.body.payload.at(-1).current_role.role_name, "Renamed");
    assert.equal((await call(server, `/api/v1/experts/${copy.id}`, { token, method: "DELETE" })).status, 200);
    assert.equal((await call(server, "/api/v1/experts", { token })).body.payload.length, 3);
    await server.close();
  });

  it("refuses a blank name, a policy that is not an object, a change of a public definition and unknown ids", async () => {
    const server = await startDevServer({ listen: "127.0.0.1:0", log: () => undefined });
    const token = (await signIn(server)).access_token;
    for (const [body, status, message] of [
      [copyBody({ current_role: { role_name: "  " } }), 400, /role_name is required/],
      [copyBody({ llm_policy: [1] }), 400, /llm_policy must be an object/],
      [copyBody({ selected_skill_ids: [1] }), 400, /selected_skill_ids/],
      [copyBody({ source_agent_definition_id: "nope" }), 400, /public definition/],
      [copyBody({ id: "agent-reviewer", source_agent_definition_id: "" }), 403, /public definition cannot be changed/],
      [copyBody({ id: "missing" }), 404, /no agent definition/],
    ] as const) {
      const r = await call(server, "/api/v1/experts", { token, body });
      assert.equal(r.status, status, message.source);
      assert.match(r.body.message, message);
    }
    assert.equal((await call(server, "/api/v1/experts/agent-reviewer", { token, method: "DELETE" })).status, 403);
    await server.close();
  });
});
