#!/usr/bin/env node
// What the console must download before /login can draw: the entry chunk,
// its static imports, the login route chunk with its static imports, and
// their style sheets, gzip-compressed. Also checks that every page below
// /app is a chunk of its own that loads on first use.
//
// Baseline, measured in the same run: a minimal React + React Router
// single-page app built with the same tools, i.e. the floor any console of
// this kind pays.
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";

const GOAL_BYTES = 250 * 1024;
const repo = resolve(fileURLToPath(new URL("..", import.meta.url)));
const frontend = join(repo, "frontend");
const { build } = await import(join(repo, "node_modules/vite/dist/node/index.js"));

async function buildWithManifest(root, configFile, outDir) {
  await build({
    root,
    configFile,
    logLevel: "error",
    build: { outDir, emptyOutDir: true, manifest: true },
  });
  return JSON.parse(readFileSync(join(outDir, ".vite/manifest.json"), "utf8"));
}

// The chunk named `key` and everything it imports statically, with CSS.
function staticClosure(manifest, keys) {
  const files = new Set();
  const seen = new Set();
  const visit = (key) => {
    if (seen.has(key)) return;
    seen.add(key);
    const chunk = manifest[key];
    if (!chunk) throw new Error(`manifest has no chunk ${key}`);
    files.add(chunk.file);
    for (const css of chunk.css ?? []) files.add(css);
    for (const imported of chunk.imports ?? []) visit(imported);
  };
  keys.forEach(visit);
  return { files, chunks: seen };
}

function gzipBytes(outDir, files) {
  let total = 0;
  for (const file of files) total += gzipSync(readFileSync(join(outDir, file)), { level: 9 }).length;
  return total;
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const work = mkdtempSync(join(tmpdir(), "console-size-"));
let failed = false;
try {
  // The console.
  const consoleOut = join(work, "console");
  const manifest = await buildWithManifest(frontend, join(frontend, "vite.config.ts"), consoleOut);
  const entryKey = Object.keys(manifest).find((key) => manifest[key].isEntry);
  const loginKey = Object.keys(manifest).find((key) => /(^|\/)login\/routes\/login-route\.tsx$/.test(key));
  if (!entryKey || !loginKey) throw new Error("entry or login route chunk not found in the manifest");
  const loginNeeds = staticClosure(manifest, [entryKey, loginKey]);
  const loginBytes = gzipBytes(consoleOut, loginNeeds.files);

  // Pages below /app: every route module named app.<page> must be a lazy
  // chunk, and none may be pulled in before /login draws.
  const appPages = Object.keys(manifest).filter((key) => /routes\/app\.[^/]+\.tsx$/.test(key));
  const eager = appPages.filter((key) => !manifest[key].isDynamicEntry || loginNeeds.chunks.has(key));
  const shared = appPages.filter((key) => appPages.some((other) => other !== key && manifest[other].file === manifest[key].file));

  // The baseline: a one-route React Router app.
  const baseRoot = join(work, "baseline-src");
  mkdirSync(baseRoot, { recursive: true });
  writeFileSync(join(baseRoot, "index.html"), '<!doctype html><div id="root"></div><script type="module" src="/main.jsx"></script>');
  writeFileSync(
    join(baseRoot, "main.jsx"),
    `import { createRoot } from "react-dom/client";
import { createBrowserRouter, RouterProvider } from "react-router";
const router = createBrowserRouter([{ path: "/", Component: () => "hello" }]);
createRoot(document.getElementById("root")).render(<RouterProvider router={router} />);`,
  );
  writeFileSync(
    join(baseRoot, "vite.config.mjs"),
    `import react from ${JSON.stringify(join(repo, "node_modules/@vitejs/plugin-react/dist/index.js"))};
export default { plugins: [react()], resolve: { alias: { react: ${JSON.stringify(join(repo, "node_modules/react"))}, "react-dom": ${JSON.stringify(join(repo, "node_modules/react-dom"))}, "react-router": ${JSON.stringify(join(repo, "node_modules/react-router"))} } } };`,
  );
  const baseOut = join(work, "baseline");
  const baseManifest = await buildWithManifest(baseRoot, join(baseRoot, "vite.config.mjs"), baseOut);
  const baseEntry = Object.keys(baseManifest).find((key) => baseManifest[key].isEntry);
  const baseBytes = gzipBytes(baseOut, staticClosure(baseManifest, [baseEntry]).files);

  console.log(`console-size: /login needs ${kb(loginBytes)} gzip in ${loginNeeds.files.size} files (goal ${kb(GOAL_BYTES)}, ${(loginBytes / GOAL_BYTES).toFixed(2)}x of goal)`);
  console.log(`console-size: baseline React + React Router app ${kb(baseBytes)} gzip; console /login ratio ${(loginBytes / baseBytes).toFixed(2)}x`);
  console.log(`console-size: ${appPages.length} pages below /app, ${eager.length} loaded eagerly, ${shared.length} sharing a chunk`);
  for (const key of [...eager, ...shared]) console.log(`console-size:   not its own lazy chunk: ${key}`);
  if (loginBytes > GOAL_BYTES || eager.length > 0 || shared.length > 0) failed = true;
} finally {
  rmSync(work, { recursive: true, force: true });
}
if (failed) {
  console.log("console-size: FAILED");
  process.exit(1);
}
