import { fileURLToPath } from "node:url";
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { THEME_BOOTSTRAP_SCRIPT } from "./src/boot/theme-bootstrap.ts";
import { KEPT_FOR_EFFECT } from "./src/boot/kept-for-effect.ts";

const businessSrc = fileURLToPath(new URL("../packages/business/src", import.meta.url));
const ownSrc = fileURLToPath(new URL("./src", import.meta.url));

// Inlines the theme bootstrap into index.html so it runs before the style
// sheet and before any module; the same source is exercised by the tests.
function themeBootstrap(): Plugin {
  return {
    name: "orvane-theme-bootstrap",
    transformIndexHtml: {
      order: "pre",
      handler(html) {
        const marker = "<!-- theme-bootstrap -->";
        if (!html.includes(marker)) {
          throw new Error("index.html lacks the theme bootstrap marker");
        }
        return html.replace(marker, `<script>${THEME_BOOTSTRAP_SCRIPT}</script>`);
      },
    },
  };
}

export default defineConfig({
  // Served from the root of its own origin (orvane://console/ in the window,
  // http://127.0.0.1:PORT/ through orvane-host-http), so asset URLs are
  // absolute and work for deep links such as /app/sessions.
  base: "/",
  plugins: [themeBootstrap(), react(), tailwindcss()],
  resolve: {
    alias: [
      { find: /^@orvane\/business\//, replacement: `${businessSrc}/` },
      { find: /^@\//, replacement: `${ownSrc}/` },
    ],
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    sourcemap: false,
    chunkSizeWarningLimit: 1024,
    rolldownOptions: {
      // Non-ASCII characters are written as escapes: a script with a single
      // character beyond Latin-1 (a Chinese text) is otherwise held as UTF-16
      // by the web view's engine, twice the memory of the same code as bytes.
      output: { charset: "ascii" },
      treeshake: {
        // The console's own modules count as free of side effects, so a
        // feature's index.ts (its manifest next to its page components) adds
        // only what the importer uses: app-features.ts takes the manifests,
        // and the pages stay in their lazy chunks instead of the entry. A
        // module imported for what it does on import must be named in
        // src/boot/kept-for-effect.ts (a test finds any that is not).
        moduleSideEffects: [
          { test: /\.css$/, sideEffects: true },
          { test: KEPT_FOR_EFFECT, sideEffects: true },
          { test: /\/(frontend|packages\/business)\/src\//, sideEffects: false },
        ],
      },
    },
  },
});
