// Real window: a fresh dev server is set up through the first-run wizard in the client (data
// directory with a refused relative path, administrator, model, runtime assets, components), the
// finish leads into the console as the new administrator, and the wizard then leads away.
// Needs a display (scripts/test-window.sh runs Xvfb).
import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { startDevServer } from "@orvane/console-devserver";
import { ClientWindow } from "./client-window.ts";
import { removeHome, type Session } from "./webdriver.ts";

const ADMIN = "window.admin";
const ADMIN_PASSWORD = "Window-pass-42";

/** Sets a field's value the way typing does for the page: the native setter, then input and change events. */
async function setField(session: Session, selector: string, value: string): Promise<void> {
  const ok = await session.execute<boolean>(
    `const el = document.querySelector(arguments[0]);
     if (!el) return false;
     el.focus();
     const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype
       : el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(el, arguments[1]);
     el.dispatchEvent(new Event("input", { bubbles: true }));
     el.dispatchEvent(new Event("change", { bubbles: true }));
     return el.value === arguments[1];`,
    [selector, value],
  );
  if (!ok) throw new Error(`cannot set ${selector} to ${value}`);
}

/**
 * Sets the fields and waits until they keep their values over three reads in a row: a form that is
 * filled from the server's answers may reset them once more after the first typing.
 */
async function settleFields(session: Session, fields: [string, string][]): Promise<void> {
  const deadline = Date.now() + 30_000;
  let steady = 0;
  while (steady < 3) {
    if (Date.now() > deadline) throw new Error(`fields do not keep their values: ${JSON.stringify(fields)}`);
    const values = await session.execute<string[]>(
      "return arguments[0].map((s) => document.querySelector(s)?.value ?? null)",
      [fields.map(([selector]) => selector)],
    );
    if (fields.every(([, value], i) => values[i] === value)) {
      steady += 1;
    } else {
      steady = 0;
      for (const [selector, value] of fields) await setField(session, selector, value);
    }
    await new Promise((r) => setTimeout(r, 300));
  }
}

/** Clicks the enabled button whose text is `label` once it is there. */
async function clickButton(session: Session, label: string): Promise<void> {
  await session.waitFor(
    `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     if (!b) return false;
     b.click();
     return true;`,
    30_000,
    [label],
  );
}

const waitCurrent = (session: Session, step: string, timeoutMs = 30_000) =>
  session.waitFor(
    `return !!document.querySelector("section[data-step=" + arguments[0] + "][data-state=current]")`,
    timeoutMs,
    [step],
  );

test("a fresh server is set up through the wizard in the real window", { timeout: 240_000 }, async () => {
  const dataDir = mkdtempSync(join(tmpdir(), "orvane-window-setup-server-"));
  const server = await startDevServer({ listen: "127.0.0.1:0", fresh: true, dataDir, control: true, log: () => {} });
  const control = async (path: string, body: unknown) => {
    const res = await fetch(`${server.url}/__control/${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    const envelope = (await res.json()) as { code: number; message: string };
    if (envelope.code !== 1) throw new Error(`control ${path}: ${envelope.message}`);
  };
  const window = await ClientWindow.prepare({ name: "setup" }).catch(async (err) => {
    await server.close();
    await removeHome(dataDir);
    throw err;
  });
  try {
    await control("setup/runtime", { step_ms: 40 });
    const session = await window.open();
    await session.waitFor(
      "return location.pathname === '/login' && !!document.getElementById('loginServerBaseURI')",
      30_000,
    );

    // The first visitor of a server without administrator is sent to the wizard.
    await setField(session, "#loginServerBaseURI", server.url);
    await setField(session, "#userName", "anyone");
    await setField(session, "#password", "anything");
    await session.execute("document.querySelector('form button[type=submit]').click()");
    await session.waitFor("return location.pathname === '/setup'", 30_000);
    await waitCurrent(session, "rootDir");
    // The server's proposal fills the field once it has answered; typing waits for it.
    await session.waitFor(`return !!document.querySelector("#setup-root-dir")?.value`, 30_000);

    // Data directory: a relative path is refused by the server and the step stays; an absolute one passes.
    await setField(session, "#setup-root-dir", "relative/data");
    await clickButton(session, "保存并继续");
    await session.waitFor(
      `const a = document.querySelector("[data-testid=setup-root-dir-error-alert]");
       return !!a && a.textContent.includes("root_dir must be an absolute path")`,
      30_000,
    );
    await setField(session, "#setup-root-dir", join(dataDir, "root"));
    await clickButton(session, "保存并继续");
    await waitCurrent(session, "admin");

    // Administrator.
    await setField(session, "#setup-admin-user-name", ADMIN);
    await setField(session, "#setup-admin-password", ADMIN_PASSWORD);
    await setField(session, "#setup-admin-password-confirmation", ADMIN_PASSWORD);
    await clickButton(session, "创建管理员");
    await waitCurrent(session, "model");
    assert.equal((await server.users.list()).length, 1, "the administrator exists on the server");

    // First model through the dev server's echo provider, chosen once the server's provider types are in.
    await session.waitFor(
      `return !!document.querySelector("#setup-model-provider-type option[value=devserver_echo]")`,
      30_000,
    );
    await settleFields(session, [
      ["#setup-model-provider-type", "devserver_echo"],
      ["#setup-model-real-name", "echo-1"],
    ]);
    await clickButton(session, "测试并保存");
    await waitCurrent(session, "runtime");

    // Runtime assets: the server's progress runs to the end.
    await clickButton(session, "下载并安装");
    await waitCurrent(session, "components", 60_000);

    // Runtime components, then the finish.
    await clickButton(session, "安装缺失组件");
    await waitCurrent(session, "finish", 60_000);
    await window.screenshot("setup-finish.png");
    await clickButton(session, "完成并进入控制台");
    await session.waitFor("return location.pathname === '/app'", 30_000);
    await session.waitFor(
      `const m = document.querySelector("[data-testid=user-menu]"); return !!m && m.textContent.includes(arguments[0])`,
      30_000,
      [ADMIN],
    );

    // On a server that is set up the wizard leads away.
    await session.execute(
      `const idx = (history.state?.idx ?? 0) + 1;
       history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx }, "", "/setup");
       dispatchEvent(new PopStateEvent("popstate", { state: history.state }));`,
    );
    await session.waitFor("return location.pathname === '/app'", 30_000);
    const stored = await session.evaluate<string>("return JSON.stringify(localStorage)");
    assert.ok(!stored.includes(ADMIN_PASSWORD), "the password is not kept in the page's storage");
  } catch (err) {
    await window.keepFailure("setup");
    throw err;
  } finally {
    await window.close();
    await server.close();
    await removeHome(dataDir);
  }
});
