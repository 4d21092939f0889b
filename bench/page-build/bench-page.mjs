// A benchmark page: the bench folder's main.tsx (and page.css) built with the console's own
// settings into a fresh temporary folder, and served from it on a loopback port. Every bench
// page shares this one document and build setup.
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const repo = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const load = (path) => import(join(repo, "node_modules", path));

function pageDocument(title) {
  return `<!doctype html>
<html lang="en-US">
  <head>
    <meta charset="UTF-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <title>${title}</title>
  </head>
  <body>
    <div id="root"></div>
    <script type="module" src="./main.tsx"></script>
  </body>
</html>
`;
}

/** Serves the shared document as the folder's index.html without writing it into the source tree. */
function documentPlugin(root, title) {
  const entry = join(root, "index.html");
  return {
    name: "bench-page-document",
    enforce: "pre",
    resolveId: (id) => (id === entry ? entry : null),
    load: (id) => (id === entry ? pageDocument(title) : null),
  };
}

/** Builds the page of the bench folder `dir`; returns the output folder. */
export async function buildBenchPage(dir, title) {
  const { build } = await load("vite/dist/node/index.js");
  const { default: react } = await load("@vitejs/plugin-react/dist/index.js");
  const { default: tailwindcss } = await load("@tailwindcss/vite/dist/index.mjs");
  const outDir = mkdtempSync(join(tmpdir(), "bench-page-"));
  await build({
    configFile: false,
    logLevel: "error",
    root: dir,
    base: "./",
    plugins: [documentPlugin(dir, title), react(), tailwindcss()],
    resolve: {
      alias: [
        { find: /^@orvane\/business\//, replacement: `${join(repo, "packages/business/src")}/` },
        { find: /^@\//, replacement: `${join(repo, "frontend/src")}/` },
      ],
    },
    build: {
      outDir,
      emptyOutDir: true,
      sourcemap: false,
      chunkSizeWarningLimit: 4096,
      rollupOptions: { input: join(dir, "index.html") },
    },
  });
  return outDir;
}

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".svg": "image/svg+xml",
};

/** Builds and serves the page; `close()` stops the server and removes the build. */
export async function serveBenchPage(dir, title) {
  const outDir = await buildBenchPage(dir, title);
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = join(outDir, path === "/" ? "index.html" : path);
    if (!file.startsWith(outDir) || !existsSync(file)) return void res.writeHead(404).end();
    res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" }).end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close() {
      server.close();
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}
