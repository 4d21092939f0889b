// Lint for the console (frontend and packages/business) and the development
// server: typescript-eslint's recommended rules plus the import boundaries
// between features (tools/eslint/import-boundaries.mjs).
import tseslint from "typescript-eslint";
import importBoundaries from "./tools/eslint/import-boundaries.mjs";

export default tseslint.config(
  {
    ignores: ["**/node_modules/**", "**/dist/**", "build/**", "frontend/public/**", "**/*.d.ts"],
  },
  {
    files: ["frontend/**/*.{ts,tsx}", "packages/business/**/*.{ts,tsx}"],
    extends: [tseslint.configs.recommended],
    plugins: { orvane: { rules: { "import-boundaries": importBoundaries } } },
    rules: {
      "orvane/import-boundaries": "error",
      // Declaration merging (TanStack's ColumnMeta) needs an interface that only extends.
      "@typescript-eslint/no-empty-object-type": ["error", { allowInterfaces: "with-single-extends" }],
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrors: "none" },
      ],
    },
  },
);
