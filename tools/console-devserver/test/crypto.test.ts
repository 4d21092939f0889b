import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { describe, it } from "node:test";
import { hashPassword, verifyPassword } from "../src/auth/passwords.ts";
import { TokenSigner } from "../src/auth/tokens.ts";

const FAST = { N: 1024, r: 8, p: 1 };

describe("password hashing", () => {
  it("verifies the right password only, with a fresh salt each time", async () => {
    const a = await hashPassword("s3cret pass", FAST);
    const b = await hashPassword("s3cret pass", FAST);
    assert.notEqual(a, b);
    assert.ok(!a.includes("s3cret"));
    assert.equal(await verifyPassword("s3cret pass", a), true);
    assert.equal(await verifyPassword("s3cret pass ", a), false);
    assert.equal(await verifyPassword("", a), false);
  });

  it("treats unreadable stored values as a mismatch", async () => {
    const good = await hashPassword("pw", FAST);
    const parts = good.split("$");
    const cases = [
      "",
      "plain-text-password",
      parts.slice(0, 5).join("$"),
      ["bcrypt", ...parts.slice(1)].join("$"),
      ["scrypt", "0", ...parts.slice(2)].join("$"),
      ["scrypt", String(1 << 24), ...parts.slice(2)].join("$"),
      [...parts.slice(0, 5), Buffer.alloc(16).toString("base64")].join("$"),
    ];
    for (const stored of cases) assert.equal(await verifyPassword("pw", stored), false, stored);
  });
});

describe("access tokens", () => {
  const key = randomBytes(32);
  const claims = { sub: "u1", user_id: "u1", user_name: "alice", role: "user", is_admin: false, sid: "si_1" };

  it("are three-part tokens whose claims the console can read", () => {
    const { token } = new TokenSigner(key, () => 1000).sign(claims, 60);
    const [, body] = token.split(".");
    const read = JSON.parse(Buffer.from(body, "base64url").toString());
    assert.deepEqual(read, { ...claims, iat: 1000, exp: 1060 });
  });

  it("expire exactly at exp", () => {
    let now = 1000;
    const signer = new TokenSigner(key, () => now);
    const { token } = signer.sign(claims, 60);
    now = 1059;
    assert.equal(signer.verify(token)?.sub, "u1");
    now = 1060;
    assert.equal(signer.verify(token), null);
  });

  it("reject forgeries and garbage", () => {
    const signer = new TokenSigner(key, () => 1000);
    const { token } = signer.sign(claims, 60);
    const [h, body, sig] = token.split(".");
    const forgedBody = Buffer.from(JSON.stringify({ ...claims, is_admin: true, iat: 1000, exp: 1060 })).toString("base64url");
    const cases: [string, string][] = [
      ["other key", new TokenSigner(randomBytes(32), () => 1000).sign(claims, 60).token],
      ["changed claims", `${h}.${forgedBody}.${sig}`],
      ["no signature", `${h}.${body}.`],
      ["two parts", `${h}.${body}`],
      ["four parts", `${token}.x`],
      ["alg none header", `${Buffer.from('{"alg":"none","typ":"JWT"}').toString("base64url")}.${body}.${sig}`],
      ["empty", ""],
    ];
    for (const [name, t] of cases) assert.equal(signer.verify(t), null, name);
  });

  it("refuse short signing keys", () => {
    assert.throws(() => new TokenSigner(randomBytes(16)), /at least 32 bytes/);
  });
});
