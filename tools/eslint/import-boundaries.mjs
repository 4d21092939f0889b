// ESLint rule: the console's import boundaries.
//  - A feature (frontend/src/features/<name>, packages/business/src/features/<name>)
//    is imported from outside only through its index.ts.
//  - Shared code of packages/business (everything outside its features) imports no feature.
//  - packages/business never imports the desktop app (frontend).
//  - Only frontend/src/desktop-runtime talks to the host bridge (host-bridge.ts).
// Import paths are resolved by hand: relative paths, "@orvane/business/..."
// (packages/business/src) and "@/..." (frontend/src).
import path from "node:path";

const ROOTS = [
  { app: "frontend", marker: "/frontend/src/" },
  { app: "business", marker: "/packages/business/src/" },
];

function withoutExtension(file) {
  return file.replace(/\.(tsx?|jsx?|mjs)$/, "");
}

/** Where a file sits: which app, which feature (or null for shared code), the rest of its path. */
export function locate(file) {
  const normal = withoutExtension(file.split(path.sep).join("/"));
  for (const { app, marker } of ROOTS) {
    const at = normal.lastIndexOf(marker);
    if (at < 0) continue;
    const parts = normal.slice(at + marker.length).split("/");
    const base = normal.slice(0, at);
    if (parts[0] === "features" && parts.length >= 2) {
      return { app, base, feature: parts[1], inner: parts.slice(2) };
    }
    return { app, base, feature: null, inner: parts };
  }
  return null;
}

function resolveTarget(specifier, importer) {
  if (specifier.startsWith(".")) return path.posix.join(path.posix.dirname(importer.file), specifier);
  if (specifier.startsWith("@orvane/business/")) {
    return `${importer.base}/packages/business/src/${specifier.slice("@orvane/business/".length)}`;
  }
  if (specifier.startsWith("@/") && importer.app === "frontend")
    return `${importer.base}/frontend/src/${specifier.slice(2)}`;
  return null;
}

const isEntry = (where) => where.inner.length === 0 || (where.inner.length === 1 && where.inner[0] === "index");

export default {
  meta: {
    type: "problem",
    docs: { description: "Features are imported only through their index.ts; shared code imports no feature." },
    schema: [],
    messages: {
      deepImport: "Import the {{app}} feature '{{feature}}' through its index.ts, not '{{specifier}}'.",
      sharedImportsFeature: "Shared code of packages/business must not import a feature ('{{specifier}}').",
      businessImportsApp: "packages/business must not import the desktop app ('{{specifier}}').",
      hostBridge: "Only frontend/src/desktop-runtime talks to the host bridge; use desktop-runtime.ts.",
    },
  },
  create(context) {
    const file = context.filename.split(path.sep).join("/");
    const here = locate(file);
    if (!here) return {};
    const importer = { ...here, file };

    function check(node) {
      const source = node.source;
      if (!source || source.type !== "Literal" || typeof source.value !== "string") return;
      const specifier = source.value;
      const resolved = resolveTarget(specifier, importer);
      if (!resolved) return;
      const target = locate(resolved);
      if (!target) return;
      const report = (messageId, data = {}) =>
        context.report({ node: source, messageId, data: { specifier, ...data } });

      if (importer.app === "business" && target.app === "frontend") return report("businessImportsApp");
      if (
        target.app === "frontend" &&
        target.feature === null &&
        target.inner.join("/") === "desktop-runtime/host-bridge" &&
        !(importer.app === "frontend" && importer.feature === null && importer.inner[0] === "desktop-runtime")
      ) {
        return report("hostBridge");
      }
      if (target.feature === null) return;
      const sameFeature = importer.app === target.app && importer.feature === target.feature;
      if (sameFeature) return;
      if (importer.app === "business" && importer.feature === null) return report("sharedImportsFeature");
      if (!isEntry(target)) return report("deepImport", { app: target.app, feature: target.feature });
    }

    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};
