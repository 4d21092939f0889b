// Starting the desktop client for a real-window test: a private home folder (data, cache and
// configuration under it), WebKitWebDriver with automation allowed, the client started in a session
// and, at the end, everything stopped and the home folder removed. Also the page helpers every
// window test needs: typing into a field and signing in on the login page.
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { executable, REPO_ROOT } from "../fixtures/processes.ts";
import { Driver, removeHome, type Session } from "./webdriver.ts";

/** Where window tests leave their screenshots and driver output. */
export const ARTIFACTS = join(REPO_ROOT, "test-results", "window");

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export interface ClientWindowOptions {
  /** names the temporary home folder (orvane-window-<name>-…) */
  name: string;
  /** gives the user a download folder of its own name ("Saved files"), so a fallback would show */
  downloadFolder?: boolean;
  /** more environment for the driver and the client (a private session bus) */
  env?: NodeJS.ProcessEnv;
  /** the driver's time-out for one script; 30 s by default */
  scriptTimeoutMs?: number;
}

/** The driver and its private home, before and after the client's window is opened. */
export class ClientWindow {
  private current: Session | null = null;

  private constructor(
    readonly home: string,
    readonly downloads: string,
    readonly env: NodeJS.ProcessEnv,
    readonly driver: Driver,
    private readonly scriptTimeoutMs: number,
  ) {}

  /** Makes the home folder and starts the driver; the client opens with `open()`. */
  static async prepare(options: ClientWindowOptions): Promise<ClientWindow> {
    if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
      throw new Error("no display: run through scripts/test-window.sh");
    }
    const home = mkdtempSync(join(tmpdir(), `orvane-window-${options.name}-`));
    const downloads = join(home, "Saved files");
    if (options.downloadFolder) {
      mkdirSync(join(home, "config"), { recursive: true });
      writeFileSync(join(home, "config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Saved files"\n');
    }
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_CONFIG_HOME: join(home, "config"),
      ORVANE_AUTOMATION: "1",
      ...options.env,
    };
    try {
      const driver = await Driver.start({ env });
      return new ClientWindow(home, downloads, env, driver, options.scriptTimeoutMs ?? 30_000);
    } catch (err) {
      await removeHome(home);
      throw err;
    }
  }

  /** Starts the client in a new session and waits until its console document has loaded. */
  async open(): Promise<Session> {
    const session = await this.driver.newSession(process.env.ORVANE_CLIENT || executable("orvane-client"));
    this.current = session;
    await session.setTimeouts({ script: this.scriptTimeoutMs });
    await session.waitFor("return document.readyState === 'complete' && !!window.orvaneHost", 30_000);
    return session;
  }

  /** The open session (after `open()`). */
  get session(): Session {
    if (!this.current) throw new Error("the client window is not open");
    return this.current;
  }

  /** Writes a screenshot of the window to the artifacts folder; a window already gone is skipped. */
  async screenshot(file: string): Promise<void> {
    if (!this.current) return;
    const shot = await this.current.screenshot().catch(() => null);
    if (!shot) return;
    mkdirSync(ARTIFACTS, { recursive: true });
    writeFileSync(join(ARTIFACTS, file), shot);
  }

  /** Keeps what shows a failure: the window as it was and the driver's output. */
  async keepFailure(name: string): Promise<void> {
    await this.screenshot(`${name}-failure.png`);
    mkdirSync(ARTIFACTS, { recursive: true });
    writeFileSync(join(ARTIFACTS, `${name}-driver.txt`), this.driver.log());
  }

  /** Ends the session (the client closes), stops the driver and removes the home folder. */
  async close(settleMs = 0): Promise<void> {
    await this.current?.close().catch(() => undefined);
    this.current = null;
    await this.driver.stop();
    // WebKit's helpers may still write into the home folder for a moment after the window closed.
    if (settleMs > 0) await sleep(settleMs);
    await removeHome(this.home);
  }
}

/** Prepares and opens the client window in one step. */
export async function openClientWindow(options: ClientWindowOptions): Promise<ClientWindow> {
  const window = await ClientWindow.prepare(options);
  try {
    await window.open();
    return window;
  } catch (err) {
    await window.keepFailure(options.name);
    await window.close();
    throw err;
  }
}

/** What the page helpers need: running scripts in the page (a driver session or the inspector). */
export type PageScripts = Pick<Session, "execute" | "waitFor">;

/**
 * Puts text into an input or text area the way typing does for the page: the native value setter,
 * then an input event (the driver's own element typing answers "unsupported operation" for this
 * window).
 */
export async function typeInto(session: PageScripts, selector: string, text: string): Promise<void> {
  const ok = await session.execute<boolean>(
    `const el = document.querySelector(arguments[0]);
     if (!el) return false;
     el.focus();
     const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(el, arguments[1]);
     el.dispatchEvent(new Event("input", { bubbles: true }));
     return true;`,
    [selector, text],
  );
  if (!ok) throw new Error(`no element ${selector}`);
}

/** Waits for the login page, fills in the server address and the user, and submits. */
export async function signInOnLoginPage(
  session: PageScripts,
  serverURL: string,
  userName = "demo",
  password = "orvane-demo",
): Promise<void> {
  await session.waitFor(
    "return location.pathname === '/login' && !!document.getElementById('loginServerBaseURI')",
    30_000,
  );
  await typeInto(session, "#loginServerBaseURI", serverURL);
  await typeInto(session, "#userName", userName);
  await typeInto(session, "#password", password);
  await session.execute("document.querySelector('form button[type=submit]').click()");
}
