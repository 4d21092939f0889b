// Entry of the development console server. The first line on stdout is
// {"listening":"http://HOST:PORT"}; the sign-in to use follows.
import { parseCommandLine, USAGE } from "./cli.ts";
import { DEMO_PASSWORD_ENV, type DevServerOptions } from "./options.ts";
import { DEMO_USER, DIRECTORY_DEMO_USER, startDevServer } from "./server.ts";

async function main(): Promise<void> {
  let options: DevServerOptions;
  try {
    options = parseCommandLine(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`${(err as Error).message}\n${USAGE}\n`);
    process.exit(2);
  }
  const server = await startDevServer(options);
  process.stdout.write(JSON.stringify({ listening: server.url }) + "\n");
  const o = server.options;
  if (o.fresh) {
    process.stdout.write(`server not set up yet (--fresh): create the administrator through /setup\n`);
  } else {
    // The demo password is printed only while it is the documented default; a password chosen
    // through the environment stays out of the output.
    const password = o.demoPasswordFromEnv ? `(the value of ${DEMO_PASSWORD_ENV})` : o.demoPassword;
    process.stdout.write(`demo sign-in: user "${DEMO_USER}", password ${password}\n`);
    process.stdout.write(`directory (corp-ldap) sign-in: user "${DIRECTORY_DEMO_USER}", same password\n`);
  }
  if (o.control) process.stdout.write(`control interface: ${server.url}/__control/\n`);
  if (server.releases) process.stdout.write(`releases: ${server.url}/releases/ (${server.releases.dir})\n`);
  const stop = () => {
    server.close().then(
      () => process.exit(0),
      () => process.exit(1),
    );
  };
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}

main().catch((err) => {
  process.stderr.write(`console-devserver: ${(err as Error).message}\n`);
  process.exit(1);
});
