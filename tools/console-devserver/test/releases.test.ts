import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { ReleaseFolder, writeZip } from "../src/releases.ts";
import { startDevServer } from "../src/server.ts";
import { call } from "./helpers.ts";

const dir = mkdtempSync(join(tmpdir(), "devserver-releases-"));
after(() => rmSync(dir, { recursive: true, force: true }));

describe("release folder", () => {
  it("writes a ZIP that unzip reads, with the executable bit kept", () => {
    const file = join(dir, "t.zip");
    writeFileSync(file, writeZip([{ name: "orvane-client", data: Buffer.from("x".repeat(5000)), mode: 0o755 }, { name: "docs/readme.txt", data: Buffer.alloc(0), mode: 0o644 }]));
    const test = execFileSync("unzip", ["-t", file]).toString();
    assert.match(test, /No errors detected/);
    const listing = execFileSync("zipinfo", [file]).toString();
    assert.match(listing, /-rwxr-xr-x .* orvane-client/);
    assert.match(listing, /-rw-r--r-- .* docs\/readme.txt/);
  });

  it("publishes and withdraws through the control interface, served at /releases/", async () => {
    const server = await startDevServer({ listen: "127.0.0.1:0", control: true, releasesDir: join(dir, "served"), log: () => {} });
    try {
      const get = (p: string) => fetch(server.url + "/releases/" + p);
      const publish = (body: unknown) => call(server, "/__control/releases/publish", { body });
      const p1 = (await publish({ version: "0.1.0" })).body.payload;
      await publish({ version: "0.2.0", content: "#!/bin/sh\n" });
      let catalogue: any = await (await get("versions.json")).json();
      assert.deepEqual(catalogue, { schema: "orvane.release-catalog/v2", components: [{ id: "orvane-client", kind: "desktop", version: "0.2.0" }] });
      const manifest: any = await (await get("orvane-client/0.1.0/release.json")).json();
      assert.equal(manifest.schema, "orvane.client-release/v1");
      assert.equal(manifest.version, "0.1.0");
      assert.deepEqual(manifest.artifacts.map((a: any) => [a.os, a.arch, a.filename]), [["linux", "amd64", p1.filename]]);
      const archive = Buffer.from(await (await get(`orvane-client/0.1.0/${p1.filename}`)).arrayBuffer());
      assert.equal(createHash("sha256").update(archive).digest("hex"), manifest.artifacts[0].sha256);

      assert.equal((await call(server, "/__control/releases/withdraw", { body: {} })).body.payload.latest, "0.1.0");
      catalogue = await (await get("versions.json")).json();
      assert.equal(catalogue.components[0].version, "0.1.0");
      assert.equal((await get("orvane-client/0.2.0/release.json")).status, 404);
      await call(server, "/__control/releases/withdraw", { body: { version: "0.1.0" } });
      assert.equal(((await (await get("versions.json")).json()) as any).components[0].version, "0.0.2");

      for (const bad of ["v0.3.0", "0.3", "0.3.0-beta", "../0.3.0"]) assert.equal((await publish({ version: bad })).status, 400, bad);
      for (const p of ["..%2fversions.json", "%2e%2e/%2e%2e/etc/passwd", "orvane-client/../../x"]) {
        assert.equal((await get(p)).status, 404, p);
      }
    } finally {
      await server.close();
    }
  });

  it("withdrawing with nothing published keeps the baseline", () => {
    const folder = new ReleaseFolder(join(dir, "empty"));
    assert.deepEqual(folder.withdraw(), { withdrawn: null, latest: "0.0.2" });
  });
});
