// Builds the work group canvas benchmark page with the console's own settings.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

const businessSrc = fileURLToPath(new URL("../../packages/business/src", import.meta.url));
const consoleSrc = fileURLToPath(new URL("../../frontend/src", import.meta.url));

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "./",
  plugins: [react(), tailwindcss()],
  resolve: {
    alias: [
      { find: /^@orvane\/business\//, replacement: `${businessSrc}/` },
      { find: /^@\//, replacement: `${consoleSrc}/` },
    ],
  },
  build: { emptyOutDir: true, sourcemap: false, chunkSizeWarningLimit: 4096 },
});
