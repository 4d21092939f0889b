// A small client for WebKitWebDriver (the W3C WebDriver protocol over HTTP),
// used to drive the real desktop window in tests. No browser download, no
// dependencies: the driver is Debian's /usr/bin/WebKitWebDriver and it starts
// the client executable itself.
import { spawn, type ChildProcess } from "node:child_process";
import { rmSync } from "node:fs";
import { createServer, type Server } from "node:net";

export interface DriverOptions {
  /** Path of WebKitWebDriver; default /usr/bin/WebKitWebDriver. */
  driverPath?: string;
  /** Environment of the driver, inherited by the program it starts. */
  env?: NodeJS.ProcessEnv;
}

export interface WindowRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export class WebDriverError extends Error {
  constructor(
    readonly status: number,
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

/** Starts `server` on a free loopback port; resolves to its "http://127.0.0.1:PORT". */
export async function listenOnLoopback(server: Server): Promise<string> {
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve());
  });
  const address = server.address();
  return `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
}

/** A free loopback port (the kernel picks it; the listener is closed again). */
export async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/**
 * Removes a test's home folder. WebKit's helper processes may still write their caches there for a
 * while after the window has closed (much longer on a loaded machine), so removal is tried again
 * until it succeeds, for up to `timeoutMs`.
 */
export async function removeHome(dir: string, timeoutMs = 60_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      rmSync(dir, { recursive: true, force: true });
      return;
    } catch (e) {
      if (Date.now() > deadline) throw e;
    }
    await sleep(250);
  }
}

async function call<T>(method: string, url: string, body?: unknown): Promise<T> {
  const response = await fetch(url, {
    method,
    headers: body === undefined ? undefined : { "Content-Type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let parsed: { value?: unknown } = {};
  try {
    parsed = text ? JSON.parse(text) : {};
  } catch {
    throw new WebDriverError(response.status, "invalid response", text.slice(0, 200));
  }
  const value = parsed.value as { error?: string; message?: string } | undefined;
  if (!response.ok || (value && typeof value === "object" && typeof value.error === "string")) {
    throw new WebDriverError(response.status, value?.error ?? "unknown error", value?.message ?? text.slice(0, 200));
  }
  return parsed.value as T;
}

/**
 * Runs `run` (which runs `script` in a page) every 150 ms until it returns a truthy value, and returns
 * that value; after `timeoutMs` fails with the script and its last result or error.
 */
export async function pollScript<T>(run: () => Promise<T>, script: string, timeoutMs: number): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      last = await run();
      if (last) return last as T;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for: ${script} (last: ${String(last)})`);
    await sleep(150);
  }
}

/** A running WebKitWebDriver process. */
export class Driver {
  private constructor(
    readonly url: string,
    private readonly child: ChildProcess,
    private readonly output: string[],
  ) {}

  static async start(options: DriverOptions = {}): Promise<Driver> {
    const port = await freePort();
    const output: string[] = [];
    const child = spawn(options.driverPath ?? "/usr/bin/WebKitWebDriver", [`--port=${port}`], {
      env: options.env ?? process.env,
      stdio: ["ignore", "pipe", "pipe"],
      // Its own process group, so that stopping it also ends a client it started and lost.
      detached: true,
    });
    const keep = (chunk: Buffer) => {
      output.push(chunk.toString());
      if (output.length > 200) output.shift();
    };
    child.stdout?.on("data", keep);
    child.stderr?.on("data", keep);
    const driver = new Driver(`http://127.0.0.1:${port}`, child, output);
    for (let i = 0; i < 100; i++) {
      if (child.exitCode !== null) break;
      try {
        const status = await call<{ ready?: boolean }>("GET", `${driver.url}/status`);
        if (status?.ready !== false) return driver;
      } catch {
        // not listening yet
      }
      await sleep(100);
    }
    await driver.stop();
    throw new Error(`WebKitWebDriver did not start: ${output.join("")}`);
  }

  /** Process id of the driver; the program under test is its child. */
  get pid(): number | undefined {
    return this.child.pid;
  }

  /** Driver output so far (useful in failure messages). */
  log(): string {
    return this.output.join("");
  }

  /** Starts `binary` with `args` and attaches to its web view. */
  async newSession(binary: string, args: string[] = []): Promise<Session> {
    const value = await call<{ sessionId: string }>("POST", `${this.url}/session`, {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary, args } },
      },
    });
    return new Session(`${this.url}/session/${value.sessionId}`);
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    const exited = new Promise((r) => this.child.once("exit", r));
    this.child.kill("SIGTERM");
    await Promise.race([exited, sleep(3000)]);
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill("SIGKILL");
    // A client the driver could not close (its session hung) would otherwise outlive the test and
    // answer the next start of the same application in its place.
    const group = this.child.pid;
    if (group === undefined) return;
    const signal = (name: NodeJS.Signals | 0) => {
      try {
        process.kill(-group, name);
        return true;
      } catch {
        return false; // the group has ended
      }
    };
    if (!signal(0)) return;
    signal("SIGTERM");
    for (let i = 0; i < 30 && signal(0); i++) await sleep(100);
    signal("SIGKILL");
  }
}

/** One WebDriver session: one run of the program under test. */
export class Session {
  constructor(readonly url: string) {}

  /** Ends the session; the driver closes the program. */
  async close(): Promise<void> {
    try {
      await call("DELETE", this.url);
    } catch (e) {
      // The program may already have closed its window (and ended).
      if (!(e instanceof WebDriverError && e.error === "no such window")) throw e;
    }
  }

  navigate(url: string): Promise<void> {
    return call("POST", `${this.url}/url`, { url });
  }
  currentUrl(): Promise<string> {
    return call("GET", `${this.url}/url`);
  }
  title(): Promise<string> {
    return call("GET", `${this.url}/title`);
  }
  windowRect(): Promise<WindowRect> {
    return call("GET", `${this.url}/window/rect`);
  }
  setWindowRect(rect: Partial<WindowRect>): Promise<WindowRect> {
    return call("POST", `${this.url}/window/rect`, rect);
  }

  /** Makes the frame at `index` of the current document the script target. */
  switchToFrame(index: number): Promise<void> {
    return call("POST", `${this.url}/frame`, { id: index });
  }
  switchToParentFrame(): Promise<void> {
    return call("POST", `${this.url}/frame/parent`, {});
  }

  /** Runs `script` as a function body in the page; `arguments` are `args`. */
  execute<T = unknown>(script: string, args: unknown[] = []): Promise<T> {
    return call("POST", `${this.url}/execute/sync`, { script, args });
  }

  /**
   * Runs `script` as an async function body (it may `await`) and resolves with
   * its return value; a thrown error comes back as {error: message}.
   */
  async evaluate<T = unknown>(script: string, args: unknown[] = []): Promise<T> {
    const wrapped =
      "const done = arguments[arguments.length - 1];" +
      "const args = Array.prototype.slice.call(arguments, 0, -1);" +
      `(async function () { ${script} }).apply(null, args)` +
      ".then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: String(e && e.message || e) }));";
    const result = await call<{ ok: boolean; value?: T; error?: string }>("POST", `${this.url}/execute/async`, {
      script: wrapped,
      args,
    });
    if (!result.ok) throw new Error(`page script failed: ${result.error}`);
    return result.value as T;
  }

  /** Waits until `script` (an async function body) returns a truthy value. */
  waitFor<T>(script: string, timeoutMs = 10_000, args: unknown[] = []): Promise<T> {
    return pollScript(() => this.evaluate<T>(script, args), script, timeoutMs);
  }

  /** The first element matching the CSS `selector`; its WebDriver id. */
  async findElement(selector: string): Promise<string> {
    const found = await call<Record<string, string>>("POST", `${this.url}/element`, { using: "css selector", value: selector });
    return Object.values(found)[0];
  }

  /**
   * Element Send Keys. On a file input this sets its files (paths separated
   * by "\n" for several), as choosing them in the picker does.
   */
  sendKeys(elementId: string, text: string): Promise<void> {
    return call("POST", `${this.url}/element/${elementId}/value`, { text });
  }

  /** PNG of the current view. */
  async screenshot(): Promise<Buffer> {
    const base64 = await call<string>("GET", `${this.url}/screenshot`);
    return Buffer.from(base64, "base64");
  }

  setTimeouts(timeouts: { script?: number; pageLoad?: number; implicit?: number }): Promise<void> {
    return call("POST", `${this.url}/timeouts`, timeouts);
  }
}
