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

const diagnostic = async (id: string) => {
  const r = await call(server, `/api/v1/sessions/${id}/context-cache-diagnostic`, { token });
  assert.equal(r.status, 200, r.text);
  return r.body.payload;
};

describe("context cache diagnostic", () => {
  it("a fresh session: nothing cached, no history, no last user message, long-term memory left out", async () => {
    const id = (await call(server, "/__control/sessions/sub", { body: { name: "Fresh" } })).body.payload.id;
    const d = await diagnostic(id);
    assert.equal(d.system_prompt_prefix.cached, false);
    assert.ok(d.system_prompt_prefix.bytes > 0);
    assert.deepEqual(d.loaded_skills.blocks, []);
    assert.equal(d.generated_turn_context.bytes, 0);
    assert.equal("retrieved_long_term_memory" in d, false);
    assert.equal(d.history.total_message_count, 0);
    assert.equal(d.history.first_message_id, "");
    assert.equal(d.last_user_message, null);
  });

  it("after answered turns: the prefix and skills cached, history split at the last user message, its summary", async () => {
    const id = (await call(server, "/__control/sessions/sub", { body: { name: "Worked" } })).body.payload.id;
    const saved = await call(server, `/api/v1/sessions/${id}/meta`, {
      token,
      body: { agent_definition: { current_role: { role_brief: "Be brief." } }, model_name: "", llm_policy: {}, selected_skill_ids: ["pdf-reader"], selected_tool_ids: [] },
    });
    assert.equal(saved.status, 200);
    await call(server, "/__control/sessions/messages", { body: { session_id: id, count: 5, tools: true } });
    const d = await diagnostic(id);
    assert.equal(d.system_prompt_prefix.cached, true);
    const role = d.system_prompt_prefix.blocks.find((b: { marker: string }) => b.marker === "agent_prompt");
    assert.deepEqual([role.own_bytes, role.bytes > role.own_bytes], [9, true]);
    assert.deepEqual([d.loaded_skills.cached, d.loaded_skills.blocks.length, d.loaded_skills_signature], [true, 1, "pdf-reader"]);
    // user, assistant, tool, user, assistant: the turn starts at the fourth message
    assert.deepEqual(
      [d.history.total_message_count, d.history.stable_message_count, d.history.turn_message_count],
      [5, 3, 2],
    );
    assert.deepEqual(d.history.role_counts, { user: 2, assistant: 2, tool: 1 });
    assert.equal(d.history.recent_messages.length, 5);
    const tool = d.history.recent_messages.find((m: { role: string }) => m.role === "tool");
    assert.deepEqual([tool.has_tool_result, tool.tool_result_count, tool.tool_names], [true, 1, ["read_file"]]);
    assert.equal(d.last_user_message.role, "user");
    assert.equal(d.last_user_message.id, d.history.recent_messages[3].id);
    assert.deepEqual(d.last_user_message.part_types, { text: 1 });
    assert.ok(d.generated_turn_context.bytes > 0);
  });

  it("a missing session is not found, and the call needs a sign-in", async () => {
    assert.equal((await call(server, "/api/v1/sessions/abc123/context-cache-diagnostic", { token })).status, 404);
    assert.equal((await call(server, `/api/v1/sessions/${mainId}/context-cache-diagnostic`)).status, 401);
  });
});
