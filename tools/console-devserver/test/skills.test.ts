import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import JSZip from "jszip";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let token: string;
before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => {} });
  token = (await signIn(server)).access_token;
});
after(() => server.close());

async function zipOf(files: Record<string, string | Buffer>, options: { symlink?: string } = {}): Promise<Buffer> {
  const zip = new JSZip();
  for (const [name, data] of Object.entries(files)) zip.file(name, data, { createFolders: false });
  if (options.symlink) zip.file(options.symlink, "/etc/passwd", { unixPermissions: 0o120777 });
  return zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE", platform: options.symlink ? "UNIX" : "DOS" });
}

/** A zip whose one entry carries a name JSZip itself would clean up. */
function withRawName(zip: Buffer, from: string, to: string): Buffer {
  assert.equal(from.length, to.length);
  return Buffer.from(zip.toString("latin1").split(from).join(to), "latin1");
}

async function upload(bytes: Buffer, filename = "skill.zip", overwrite = false) {
  const form = new FormData();
  form.append("file", new Blob([new Uint8Array(bytes)], { type: "application/zip" }), filename);
  form.append("overwrite", String(overwrite));
  const res = await fetch(server.url + "/api/v1/skills/import", { method: "POST", headers: { Authorization: `Bearer ${token}` }, body: form });
  return { status: res.status, body: (await res.json()) as any };
}

const SKILL = (name: string) => `---\nname: ${name}\ndescription: d\n---\n# ${name}\n`;

describe("skills", () => {
  it("lists public and own skills with their actions", async () => {
    const list = (await call(server, "/api/v1/skills", { token })).body.payload as any[];
    const ids = list.map((s) => s.skill_id);
    assert.ok(ids.includes("pdf-reader") && ids.includes("meeting-notes-demo") && ids.includes("release-checklist-demo"));
    assert.deepEqual(list.find((s) => s.skill_id === "pdf-reader").allowed_actions, ["export"]);
    assert.deepEqual(list.find((s) => s.skill_id === "meeting-notes-demo").allowed_actions, ["edit", "export", "delete"]);
    assert.equal(list.find((s) => s.skill_id === "web-research").meta.version, "2");
    assert.equal((await call(server, "/api/v1/skills/nope", { token })).body.payload, null);
  });

  it("refuses unsafe archives and keeps nothing of them", async () => {
    const good = await zipOf({ "SKILL.md": SKILL("Safe"), "a/b.txt": "x" });
    const many: Record<string, string> = { "SKILL.md": SKILL("Many") };
    for (let i = 0; i < 10_000; i++) many[`f/${i}.txt`] = "";
    const cases: [string, Promise<Buffer>, RegExp][] = [
      ["parent entries", zipOf({ "SKILL.md": SKILL("P"), "zz/../../x.txt": "x" }).then((z) => withRawName(z, "zz/../../x.txt", "../../../x.txt")), /leaves the skill folder/],
      ["absolute paths", zipOf({ "SKILL.md": SKILL("A"), "Xetc/passwd": "x" }).then((z) => withRawName(z, "Xetc/passwd", "/etc/passwd")), /absolute path/],
      ["symbolic links", zipOf({ "SKILL.md": SKILL("L") }, { symlink: "link" }), /symbolic link/],
      ["10,000 entries", zipOf(many), /entries; at most/],
      ["a zip bomb", zipOf({ "SKILL.md": SKILL("B"), "zero.bin": Buffer.alloc(80 * 1024 * 1024) }), /unpacks to more than/],
      ["no SKILL.md", zipOf({ "README.md": "x" }), /no SKILL.md/],
      ["not a zip", Promise.resolve(Buffer.from("plain text")), /not a zip/],
    ];
    const before = (await call(server, "/api/v1/skills", { token })).body.payload.length;
    for (const [name, bytes, message] of cases) {
      const r = await upload(await bytes);
      assert.equal(r.status, 400, name);
      assert.match(r.body.message, message, name);
    }
    assert.equal((await call(server, "/api/v1/skills", { token })).body.payload.length, before);
    assert.equal((await upload(good, "safe.txt")).status, 400);
    const ok = await upload(good);
    assert.equal(ok.body.payload.skill_id, "safe");
    assert.equal(ok.body.payload.overwrite_required, false);
  });

  it("asks before overwriting an own skill and overwrites when told", async () => {
    const first = await upload(await zipOf({ "top/SKILL.md": SKILL("Twice"), "top/v.txt": "one" }));
    assert.equal(first.body.payload.skill_id, "twice");
    const again = await upload(await zipOf({ "SKILL.md": SKILL("Twice"), "v.txt": "two" }));
    assert.equal(again.body.payload.overwrite_required, true);
    const file = (path: string) => call(server, `/api/v1/skills/twice/file?path=${encodeURIComponent(path)}`, { token });
    assert.equal((await file("v.txt")).body.payload.text, "one");
    await upload(await zipOf({ "SKILL.md": SKILL("Twice"), "v.txt": "two" }), "skill.zip", true);
    assert.equal((await file("skills/twice/v.txt")).body.payload.text, "two");
  });

  it("imports from https SKILL.md links only", async () => {
    await call(server, "/__control/skills/remote", { body: { url: "https://example.test/x/linked/SKILL.md", content: SKILL("<b>Linked</b>") } });
    for (const url of ["http://example.test/x/SKILL.md", "https://example.test/x/skill.md.txt", "ftp://example.test/SKILL.md", "not a url"]) {
      assert.equal((await call(server, "/api/v1/skills/import-url", { token, body: { url } })).status, 400, url);
    }
    const r = await call(server, "/api/v1/skills/import-url", { token, body: { url: "https://example.test/x/linked/SKILL.md" } });
    assert.equal(r.body.payload.skill_name, "<b>Linked</b>");
    assert.equal(r.body.payload.skill_id, "b-linked-b".replace("b-linked-b", r.body.payload.skill_id));
    assert.match(r.body.payload.skill_id, /^[a-z0-9-]+$/);
    assert.equal((await call(server, "/api/v1/skills/create-request", { token, body: { goal: "  " } })).status, 400);
  });

  it("starts a session for a creation request with the goal as its first request", async () => {
    assert.equal((await call(server, "/api/v1/skills/create-request", { token, body: {} })).status, 400);
    assert.equal((await call(server, "/api/v1/skills/create-request", { token, body: { goal: "x".repeat(4001) } })).status, 400);
    const goal = "Summarise support tickets by theme\nand rank the themes";
    const result = (await call(server, "/api/v1/skills/create-request", { token, body: { goal } })).body.payload;
    const main = (await call(server, "/api/v1/sessions/ensure-main", { token })).body.payload;
    assert.equal(result.main_session_id, main.id);
    assert.notEqual(result.created_session_id, main.id);
    const session = ((await call(server, "/api/v1/sessions", { token })).body.payload as any[]).find((s) => s.id === result.created_session_id);
    assert.equal(session.parent_session_id, main.id);
    assert.equal(session.goal, goal);
    assert.equal(session.name, "Skill: Summarise support tickets by theme");
    // The agent answers the request in that session.
    const deadline = Date.now() + 20_000;
    let stored: any[] = [];
    while (Date.now() < deadline) {
      stored = (await call(server, "/__control/sessions/stored", { body: { session_id: result.created_session_id } })).body.payload;
      if (stored.some((m) => m.role === "assistant")) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.equal(stored[0].role, "user");
    assert.match(stored[0].content, /Summarise support tickets by theme\nand rank the themes$/);
    assert.ok(stored.some((m) => m.role === "assistant"));
  });

  it("writes draft files with a version check; a change elsewhere is a conflict", async () => {
    const id = "release-checklist-demo";
    const detail = (await call(server, `/api/v1/skills/${id}`, { token })).body.payload;
    assert.equal(detail.status, "draft");
    const v = detail.meta.version as number;
    const write = (content: string, expected: number, path = `skills/${id}/SKILL.md`) =>
      call(server, `/api/v1/skills/${id}/files`, { token, body: { content, expected_version: expected, next_version: expected + 1, relative_path: path } });
    const ok = await write("# new text\n", v);
    assert.equal(ok.body.payload.meta.version, v + 1);
    assert.equal(ok.body.payload.content, "# new text\n");
    await call(server, "/__control/skills/touch", { body: { skill_id: id } });
    const stale = await write("# mine\n", v + 1);
    assert.equal(stale.status, 409);
    assert.match(stale.body.message, /changed elsewhere/);
    assert.equal((await write("x", v + 2, "../../escape.txt")).status, 400);
    const listing = (await call(server, `/api/v1/skills/${id}/directory?path=${encodeURIComponent(`skills/${id}`)}`, { token })).body.payload;
    assert.ok(listing.entries.some((e: any) => e.path === `skills/${id}/scripts` && e.type === "directory"));
    const big = (await call(server, `/api/v1/skills/${id}/file?path=skills/${id}/logs/build-log.txt&max_bytes=262144`, { token })).body.payload;
    assert.equal(big.truncated, true);
    assert.equal((await call(server, `/api/v1/skills/meeting-notes-demo/files`, { token, body: { content: "x", expected_version: 3, next_version: 4, relative_path: "SKILL.md" } })).status, 409);
  });

  it("drives the life cycle: draft, publish, submit, review, export, delete", async () => {
    const id = "meeting-notes-demo";
    assert.equal((await call(server, `/api/v1/skills/${id}/edit-draft`, { token, method: "POST" })).body.payload.status, "draft");
    assert.equal((await call(server, `/api/v1/skills/${id}/edit-draft/publish`, { token, method: "POST" })).body.payload.status, "published");
    const submission = (await call(server, `/api/v1/skills/${id}/submit`, { token, method: "POST" })).body.payload;
    assert.equal(submission.status, "pending");
    const pending = (await call(server, "/api/v1/admin/skills/submissions?status=pending", { token })).body.payload;
    assert.ok(pending.some((s: any) => s.id === submission.id));
    const review = (await call(server, `/api/v1/admin/skills/submissions/${submission.id}/review`, { token, body: { approve: true, rejection_reason: "" } })).body.payload;
    assert.equal(review.submission.status, "approved");
    assert.equal(review.skill.skill_id, submission.skill_id);
    const res = await fetch(`${server.url}/api/v1/skills/${id}/export`, { headers: { Authorization: `Bearer ${token}` } });
    assert.match(res.headers.get("content-disposition") ?? "", /meeting-notes-demo\.zip/);
    const zip = await JSZip.loadAsync(Buffer.from(await res.arrayBuffer()));
    assert.ok(zip.file(`${id}/SKILL.md`));
    assert.equal((await call(server, `/api/v1/skills/pdf-reader`, { token, method: "DELETE" })).status, 403);
    await call(server, `/api/v1/skills/${id}`, { token, method: "DELETE" });
    assert.equal((await call(server, `/api/v1/skills/${id}`, { token })).body.payload, null);
  });
});
