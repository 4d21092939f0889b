import assert from "node:assert/strict";
import { existsSync, readdirSync, symlinkSync } from "node:fs";
import { request } from "node:http";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import JSZip from "jszip";
import { startDevServer, type DevServer } from "../src/server.ts";
import { normaliseWorkspacePath, uploadNameProblem } from "../src/features/workspace-paths.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let token: string;
let base: string;

before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", log: () => {}, control: true });
  token = (await signIn(server)).access_token;
  await call(server, "/api/v1/workspace/files", { token });
  base = ((await (await fetch(`${server.url}/__control/workspace/root`)).json()) as { payload: { base: string } }).payload.base;
});
after(() => server.close());

function multipart(name: string, content: Buffer | string, field = "file") {
  const boundary = "----orvane-test-boundary";
  const head = `--${boundary}\r\nContent-Disposition: form-data; name="note"\r\n\r\nhello\r\n--${boundary}\r\nContent-Disposition: form-data; name="${field}"; filename*=UTF-8''${encodeURIComponent(name)}\r\nContent-Type: application/octet-stream\r\n\r\n`;
  const body = Buffer.concat([Buffer.from(head), Buffer.from(content), Buffer.from(`\r\n--${boundary}--\r\n`)]);
  return { body, type: `multipart/form-data; boundary=${boundary}` };
}

async function upload(name: string, content: Buffer | string, field = "file") {
  const { body, type } = multipart(name, content, field);
  const res = await fetch(`${server.url}/api/v1/workspace/uploads`, { method: "POST", headers: { Authorization: `Bearer ${token}`, "Content-Type": type }, body });
  return { status: res.status, body: (await res.json()) as any };
}

function userFolder(): string[] {
  return readdirSync(join(base, readdirSync(base)[0], "uploads"));
}

describe("workspace path rules", () => {
  for (const [raw, expected] of [
    ["", "."],
    [" ./ ", "."],
    ["a//b/./c.txt", "a/b/c.txt"],
  ] as const) {
    it(`${JSON.stringify(raw)} -> ${expected}`, () => assert.equal(normaliseWorkspacePath(raw), expected));
  }
  for (const raw of ["../x", "a/../../etc", "/etc/passwd", "C:/x", "\\\\server\\x", "a\\b", "a\u0000b", "a\nb", `${"x".repeat(256)}/a`]) {
    it(`refuses ${JSON.stringify(raw.slice(0, 30))}`, () => assert.throws(() => normaliseWorkspacePath(raw), (e: any) => e.status === 400));
  }
  for (const [name, ok] of [
    ["report.pdf", true],
    ["报告 2026.docx", true],
    ["x".repeat(255), true],
    ["é".repeat(128), false],
    ["../evil.txt", false],
    ["/etc/passwd", false],
    ["a\\b.txt", false],
    ["bell\u0007.txt", false],
    ["..", false],
    ["", false],
    [" padded.txt", false],
  ] as const) {
    it(`upload name ${JSON.stringify(name.slice(0, 20))} ${ok ? "accepted" : "refused"}`, () => assert.equal(uploadNameProblem(name) === null, ok));
  }
});

describe("workspace files", () => {
  it("lists the top with system root kinds and hides dot files unless asked", async () => {
    const top = await call(server, "/api/v1/workspace/files", { token });
    const kinds = Object.fromEntries(top.body.payload.entries.map((e: any) => [e.name, e.kind]));
    assert.equal(kinds.uploads, "upload_root");
    assert.equal(kinds.sessions, "agent_session_root");
    assert.equal(kinds.workGroups, "work_group_root");
    const uploads = await call(server, "/api/v1/workspace/files?path=uploads", { token });
    assert.deepEqual(uploads.body.payload.entries, []);
    const hidden = await call(server, "/api/v1/workspace/files?path=uploads&include_hidden=true", { token });
    assert.deepEqual(hidden.body.payload.entries.map((e: any) => e.name), [".keep"]);
    const escape = await call(server, "/api/v1/workspace/files?path=../..", { token });
    assert.equal(escape.status, 400);
  });

  it("uploads a file, streams it back with its UTF-8 name and refuses a duplicate", async () => {
    const content = Buffer.from("a\r\n--not-the-boundary\r\nb".repeat(5000));
    const first = await upload("报告 1.txt", content);
    assert.equal(first.status, 200, JSON.stringify(first.body));
    assert.equal(first.body.payload.path, "uploads/报告 1.txt");
    assert.equal(first.body.payload.size, content.length);
    const res = await fetch(`${server.url}/api/v1/workspace/files/download?path=${encodeURIComponent("uploads/报告 1.txt")}`, { headers: { Authorization: `Bearer ${token}` } });
    assert.match(res.headers.get("content-disposition")!, /filename\*=UTF-8''%E6%8A%A5%E5%91%8A%201\.txt/);
    assert.deepEqual(Buffer.from(await res.arrayBuffer()), content);
    const again = await upload("报告 1.txt", "other");
    assert.equal(again.status, 409);
    assert.match(again.body.message, /already exists/);
    assert.equal(await (await fetch(`${server.url}/api/v1/workspace/files/download?path=${encodeURIComponent("uploads/报告 1.txt")}`, { headers: { Authorization: `Bearer ${token}` } })).text(), content.toString());
  });

  it("refuses bad upload names and leaves nothing behind", async () => {
    for (const name of ["../escape.txt", "/abs.txt", "ctl\u0001.txt", "n".repeat(256)]) {
      const r = await upload(name, "x");
      assert.equal(r.status, 400, name);
      assert.ok(r.body.message.length > 0);
    }
    const noField = await upload("a.txt", "x", "other");
    assert.equal(noField.status, 400);
    assert.ok(!existsSync(join(base, "escape.txt")));
    assert.deepEqual(userFolder().filter((n) => n.startsWith(".upload-")), []);
  });

  it("drops an upload that is cut off midway", async () => {
    const { body, type } = multipart("cut.bin", Buffer.alloc(200_000, 7));
    await new Promise<void>((resolve) => {
      const req = request(`${server.url}/api/v1/workspace/uploads`, { method: "POST", headers: { Authorization: `Bearer ${token}`, "Content-Type": type, "Content-Length": String(body.length) } });
      req.on("error", () => resolve());
      req.on("response", () => resolve());
      req.write(body.subarray(0, 100_000), () => setTimeout(() => req.destroy(), 50));
    });
    await new Promise((r) => setTimeout(r, 100));
    assert.deepEqual(userFolder().filter((n) => n.startsWith("cut") || n.startsWith(".upload-")), []);
  });

  it("never follows a link out of the workspace", async () => {
    symlinkSync("/etc", join(base, readdirSync(base)[0], "shared", "etc-link"));
    const r = await call(server, "/api/v1/workspace/files/preview?path=shared/etc-link/hostname", { token });
    assert.equal(r.status, 403);
  });

  it("previews text kinds with truncation and names the kind of others", async () => {
    const md = await call(server, "/api/v1/workspace/files/preview?path=projects/demo/README.md&max_bytes=10", { token });
    assert.equal(md.body.payload.preview_kind, "markdown");
    assert.equal(md.body.payload.text, "# Demo pro");
    assert.equal(md.body.payload.truncated, true);
    const csv = await call(server, "/api/v1/workspace/files/preview?path=projects/demo/data.csv", { token });
    assert.equal(csv.body.payload.preview_kind, "spreadsheet");
  });

  it("pages a sheet of 450 rows by 200 and refuses a zip bomb", async () => {
    const rows = ["n", ...Array.from({ length: 449 }, (_, i) => String(i))].join("\n");
    await upload("big.csv", rows);
    const page = async (start: number) => (await call(server, `/api/v1/workspace/files/table/rows?path=uploads/big.csv&start_row=${start}&limit=200`, { token })).body.payload;
    const p1 = await page(0);
    assert.deepEqual([p1.rows.length, p1.next_row, p1.truncated, p1.row_count], [200, 200, true, 450]);
    const p3 = await page(400);
    assert.deepEqual([p3.rows.length, p3.next_row, p3.truncated], [50, 450, false]);

    // A small archive whose central directory declares 300 MiB for its sheet (what a bomb declares).
    const zip = new JSZip();
    zip.file("xl/workbook.xml", "<workbook/>");
    zip.file("xl/worksheets/sheet1.xml", "0".repeat(1000), { compression: "DEFLATE" });
    const bomb = await zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
    for (let i = 0; i < bomb.length - 4; i++) if (bomb.readUInt32LE(i) === 0x02014b50) bomb.writeUInt32LE(300 * 1024 * 1024, i + 24);
    await upload("bomb.xlsx", bomb);
    const r = await call(server, "/api/v1/workspace/files/table/workbook?path=uploads/bomb.xlsx", { token });
    assert.equal(r.status, 400);
    assert.match(r.body.message, /expands to more than/);
    const corrupt = await upload("corrupt.xlsx", "PK not a zip");
    assert.equal(corrupt.status, 200);
    assert.equal((await call(server, "/api/v1/workspace/files/table/workbook?path=uploads/corrupt.xlsx", { token })).status, 400);
  });

  it("reads an xlsx workbook with shared and inline strings", async () => {
    const zip = new JSZip();
    zip.file("xl/workbook.xml", `<workbook xmlns:r="r"><sheets><sheet name="Data &amp; more" sheetId="1" r:id="rId1"/></sheets></workbook>`);
    zip.file("xl/_rels/workbook.xml.rels", `<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>`);
    zip.file("xl/sharedStrings.xml", `<sst><si><t>name</t></si><si><r><t>al</t></r><r><t>pha</t></r></si></sst>`);
    zip.file("xl/worksheets/sheet1.xml", `<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t>x&lt;y</t></is></c></row><row r="3"><c r="B3" t="s"><v>1</v></c></row></sheetData></worksheet>`);
    await upload("book.xlsx", await zip.generateAsync({ type: "nodebuffer" }));
    const book = (await call(server, "/api/v1/workspace/files/table/workbook?path=uploads/book.xlsx", { token })).body.payload;
    assert.deepEqual(book.sheets, [{ index: 0, name: "Data & more", row_count: 3, column_count: 3 }]);
    const rows = (await call(server, "/api/v1/workspace/files/table/rows?path=uploads/book.xlsx&sheet_index=0", { token })).body.payload;
    assert.deepEqual(rows.rows, [["name", "", "x<y"], [], ["", "alpha"]]);
  });

  it("publishes a folder and serves its files sandboxed without a bearer token", async () => {
    const r = await call(server, "/api/v1/workspace/previews", { token, body: { root_path: "projects/demo", entry: "site/index.html", mode: "file", title: "index.html" } });
    assert.equal(r.status, 200, r.text);
    const { url, entry } = r.body.payload;
    assert.equal(entry, "site/index.html");
    const page = await fetch(`${server.url}${url}/site/index.html`);
    assert.equal(page.status, 200);
    assert.equal(page.headers.get("content-security-policy"), "sandbox allow-scripts");
    assert.match(await page.text(), /Demo page/);
    assert.equal((await fetch(`${server.url}${url}/site/style.css`)).status, 200);
    for (const escape of ["/../../shared/notes.txt", "/%2e%2e/%2e%2e/shared/notes.txt", "/site%2f..%2f..%2f..%2fshared%2fnotes.txt"]) {
      const res = await fetch(`${server.url}${url}${escape}`);
      assert.ok(res.status === 400 || res.status === 404, `${escape}: ${res.status}`);
      assert.doesNotMatch(await res.text(), /Shared notes/);
    }
    assert.equal((await fetch(`${server.url}/api/v1/workspace/previews/unknown/site/index.html`)).status, 404);
    const traversal = await call(server, "/api/v1/workspace/previews", { token, body: { root_path: "projects/demo", entry: "../../shared/notes.txt" } });
    assert.equal(traversal.status, 400);
  });
});
