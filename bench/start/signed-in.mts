// The server side of bench/start's signed-in figure: a development console server on a loopback port,
// and a data folder holding a valid stored sign-in that run.sh copies for every signed-in start.
//
//   node --import tsx bench/start/signed-in.mts SEED_HOME
//
// Signs in once the way a user does: the client is started in SEED_HOME (no automation session, whose
// storage WebKit keeps in memory only), its page is driven through WebKit's remote inspector on a
// loopback port, the login form is filled in and sent; once the sign-in has reached the data folder
// on disk the client is ended. Prints "ready <server URL>" and serves until it is ended (SIGTERM).
// Access tokens live a day, so every copy's sign-in stays valid without a renewal for the whole run.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { startDevServer } from "@orvane/console-devserver";
import { signInOnLoginPage } from "../../e2e/window/client-window.ts";
import { PageInspector } from "../../e2e/window/page-inspector.ts";
import { startInspectedClient } from "../../e2e/window/inspected-client.ts";

const AUTH_KEY = "orvane.web.auth";
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

const home = process.argv[2];
if (!home) {
  process.stderr.write("usage: signed-in.mts SEED_HOME\n");
  process.exit(2);
}

/** The text of every local storage database file the client wrote under `dir`. */
function storedText(dir: string): string {
  if (!existsSync(dir)) return "";
  let text = "";
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    const info = statSync(path, { throwIfNoEntry: false });
    if (info?.isDirectory()) text += storedText(path);
    else if (info?.isFile() && name.startsWith("localstorage.sqlite3")) text += readFileSync(path).toString("latin1");
  }
  return text;
}

async function until(what: string, probe: () => boolean, ms: number): Promise<void> {
  const deadline = Date.now() + ms;
  while (!probe()) {
    if (Date.now() > deadline) throw new Error(`start: timed out waiting for ${what}`);
    await sleep(200);
  }
}

const server = await startDevServer({ listen: "127.0.0.1:0", tokenTtlSeconds: 24 * 3600, log: () => {} });
const { child: client, port, stop } = await startInspectedClient(home);
const storage = join(home, "data", "orvane-client", "webview");
try {
  const page = await PageInspector.connect(port, 120_000);
  try {
    await signInOnLoginPage(page, server.url);
    await page.waitFor(`return location.pathname.startsWith("/app") && !!localStorage.getItem("${AUTH_KEY}")`, 120_000);
  } finally {
    page.close();
  }
  await until("the sign-in in the data folder", () => storedText(storage).includes(AUTH_KEY), 60_000);
} catch (err) {
  client.kill("SIGKILL");
  await server.close();
  throw err;
}
await stop();
if (!storedText(storage).includes(AUTH_KEY)) {
  await server.close();
  throw new Error("start: the sign-in was not kept in the data folder after the client ended");
}
process.on("SIGTERM", () => void server.close().then(() => process.exit(0)));
process.stdout.write(`ready ${server.url}\n`);
