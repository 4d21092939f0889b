import assert from "node:assert/strict";
import { createServer, type Server } from "node:net";
import { after, before, describe, it } from "node:test";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => {} });
});
after(() => server.close());

/** A loopback SMTP stand-in: greets (or stays silent) and records what it was told. */
async function smtpServer(greet: boolean): Promise<{ port: number; heard: string[]; close(): void }> {
  const heard: string[] = [];
  const srv: Server = createServer((socket) => {
    if (greet) socket.write("220 mail.test ESMTP\r\n");
    socket.on("data", (d) => heard.push(String(d)));
    socket.on("error", () => {});
  });
  await new Promise<void>((r) => srv.listen(0, "127.0.0.1", r));
  const port = (srv.address() as { port: number }).port;
  return { port, heard, close: () => srv.close() };
}

const account = (port: number, extra = {}) => ({ id: "", name: "Work", address: "me@example.test", smtp_host: `127.0.0.1:${port}`, smtp_tls_mode: "none", imap_host: "imap.example.test", imap_tls_mode: "tls", password_secret_key: "mail_pw", ...extra });

describe("account", () => {
  it("changes the display name and the password; the old password stops working", async () => {
    await call(server, "/__control/users", { body: { user_name: "pat", password: "pat-old-pw" } });
    const { access_token: token } = await signIn(server, "pat", "pat-old-pw");
    assert.match((await call(server, "/api/v1/me/profile", { token, body: { nickname: "   " } })).body.message, /required/);
    await call(server, "/api/v1/me/profile", { token, body: { nickname: "  <i>Pat</i>  " } });
    assert.equal((await call(server, "/api/v1/me/state", { token })).body.payload.nickname, "<i>Pat</i>");

    const cases: [unknown, RegExp][] = [
      [{ old_password: "wrong", new_password: "pat-new-pw" }, /incorrect/],
      [{ old_password: "pat-old-pw", new_password: "12345" }, /at least 6/],
      [{ old_password: "pat-old-pw" }, /required/],
    ];
    for (const [body, message] of cases) assert.match((await call(server, "/api/v1/me/password", { token, body })).body.message, message);
    assert.equal((await call(server, "/api/v1/me/password", { token, body: { old_password: "pat-old-pw", new_password: "pat-new-pw" } })).body.code, 1);
    await assert.rejects(signIn(server, "pat", "pat-old-pw"));
    await signIn(server, "pat", "pat-new-pw");
    // the sign-in that changed it stays valid
    assert.equal((await call(server, "/api/v1/me/state", { token })).status, 200);
  });

  it("keeps e-mail accounts as sent, refuses bad ones, and test-sends against the SMTP server", async () => {
    const { access_token: token } = await signIn(server);
    const smtp = await smtpServer(true);
    const silent = await smtpServer(false);
    try {
      const bad: [unknown, RegExp][] = [
        [{ items: [account(smtp.port, { address: "not-an-address" })] }, /mailbox address/],
        [{ items: [account(smtp.port, { smtp_host: "bad host" })] }, /smtp_host/],
        [{ items: [account(smtp.port, { password_secret_key: "" })] }, /password_secret_key/],
        [{ items: [account(smtp.port, { smtp_tls_mode: "ssl" })] }, /smtp_tls_mode/],
        [{ default_email_id: "nope", items: [] }, /default_email_id/],
      ];
      for (const [body, message] of bad) assert.match((await call(server, "/api/v1/me/email-config", { token, body })).body.message, message);

      const saved = (await call(server, "/api/v1/me/email-config", { token, body: { default_email_id: "", items: [account(smtp.port), account(silent.port, { name: "Silent", address: "s@example.test" })] } })).body.payload;
      assert.equal(saved.items.length, 2);
      assert.ok(saved.items.every((a: any) => a.id));
      assert.deepEqual((await call(server, "/api/v1/me/email-config", { token })).body.payload, saved);

      const sent = await call(server, "/api/v1/me/email-config/test-send", { token, body: { email_id: saved.items[0].id } });
      assert.equal(sent.body.payload.from, "me@example.test");
      await new Promise((r) => setTimeout(r, 50));
      assert.match(smtp.heard.join(""), /QUIT/);

      await call(server, "/__control/email/timeout", { body: { timeout_ms: 300 } });
      const started = Date.now();
      const timedOut = await call(server, "/api/v1/me/email-config/test-send", { token, body: { email_id: saved.items[1].id } });
      assert.match(timedOut.body.message, /did not answer within 0.3 s/);
      assert.ok(Date.now() - started < 3000);
      assert.match((await call(server, "/api/v1/me/email-config/test-send", { token, body: { email_id: "missing" } })).body.message, /no such/);
    } finally {
      smtp.close();
      silent.close();
    }
  });
});
