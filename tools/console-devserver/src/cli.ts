// Command-line options of the development console server.
import { parseArgs } from "node:util";
import type { DevServerOptions } from "./options.ts";
import type { UserSeed } from "./auth/users.ts";

export const USAGE = `usage: console-devserver [--listen 127.0.0.1:8787] [--allow-remote] [--data DIR] [--fresh]
       [--token-ttl SECONDS] [--control] [--releases DIR] [--users FILE] [--user NAME:PASSWORD[:admin]]...`;

/** "--user alice:secret:admin" -> a user seed. */
export function parseUserFlag(value: string): UserSeed {
  const first = value.indexOf(":");
  if (first <= 0) throw new Error(`--user must be NAME:PASSWORD[:admin], got ${JSON.stringify(value)}`);
  const name = value.slice(0, first);
  let password = value.slice(first + 1);
  let admin = false;
  if (password.endsWith(":admin")) {
    admin = true;
    password = password.slice(0, -":admin".length);
  }
  if (!password) throw new Error(`--user ${name}: empty password`);
  return { user_name: name, password, is_admin: admin, advanced_enabled: admin };
}

export function parseCommandLine(argv: string[]): DevServerOptions {
  const { values } = parseArgs({
    args: argv,
    strict: true,
    options: {
      listen: { type: "string" },
      "allow-remote": { type: "boolean" },
      data: { type: "string" },
      fresh: { type: "boolean" },
      "token-ttl": { type: "string" },
      control: { type: "boolean" },
      releases: { type: "string" },
      users: { type: "string" },
      user: { type: "string", multiple: true },
      help: { type: "boolean", short: "h" },
    },
  });
  if (values.help) {
    process.stdout.write(USAGE + "\n");
    process.exit(0);
  }
  let ttl: number | undefined;
  if (values["token-ttl"] !== undefined) {
    if (!/^\d+$/.test(values["token-ttl"])) throw new Error(`--token-ttl must be a whole number of seconds`);
    ttl = Number(values["token-ttl"]);
  }
  return {
    listen: values.listen,
    allowRemote: values["allow-remote"],
    dataDir: values.data,
    fresh: values.fresh,
    tokenTtlSeconds: ttl,
    control: values.control,
    releasesDir: values.releases,
    usersFile: values.users,
    users: (values.user ?? []).map(parseUserFlag),
  };
}

