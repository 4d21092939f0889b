// The client started as a user starts it (no automation session), with fresh XDG folders under a
// home folder and WebKit's remote inspector on a free loopback port, so that PageInspector can run
// scripts in its page.
import { spawn, type ChildProcess } from "node:child_process";
import { join } from "node:path";
import { executable } from "../fixtures/processes.ts";
import { freePort } from "./webdriver.ts";

export interface InspectedClient {
  child: ChildProcess;
  /** the inspector's port, for `PageInspector.connect` */
  port: number;
  /** settles when the client has ended or could not be started */
  exited: Promise<void>;
  /** ends the client: SIGTERM, then SIGKILL if it is still running after `graceMs` */
  stop(graceMs?: number): Promise<void>;
}

export async function startInspectedClient(
  home: string,
  env: NodeJS.ProcessEnv = process.env,
  stderr: "ignore" | "pipe" = "ignore",
): Promise<InspectedClient> {
  const port = await freePort();
  const childEnv: NodeJS.ProcessEnv = {
    ...env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
    WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
  };
  delete childEnv.ORVANE_AUTOMATION;
  const child = spawn(process.env.ORVANE_CLIENT || executable("orvane-client"), [], {
    env: childEnv,
    stdio: ["ignore", "ignore", stderr],
  });
  const exited = new Promise<void>((resolve) => {
    child.once("exit", () => resolve());
    child.once("error", () => resolve());
  });
  const stop = async (graceMs = 20_000) => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    const slow = setTimeout(() => child.kill("SIGKILL"), graceMs);
    await exited;
    clearTimeout(slow);
  };
  return { child, port, exited, stop };
}
