// The boundary rule on small cases, and the repository's ESLint configuration
// refusing a cross-feature deep import in a file placed in the tree.
import { test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { ESLint, RuleTester } from "eslint";
import rule from "./import-boundaries.mjs";

const F = "/repo/frontend/src";
const B = "/repo/packages/business/src";

test("import boundaries", () => {
  const tester = new RuleTester({ languageOptions: { ecmaVersion: 2022, sourceType: "module" } });
  tester.run("import-boundaries", rule, {
    valid: [
      { filename: `${B}/features/skills/routes/skills-page.ts`, code: `import { x } from "../model/list";` },
      { filename: `${B}/features/skills/index.ts`, code: `import { y } from "../agents";` },
      { filename: `${B}/features/skills/api/a.ts`, code: `import { y } from "../../agents/index";` },
      { filename: `${F}/features/frame/app-frame.ts`, code: `import { y } from "@orvane/business/features/me";` },
      { filename: `${F}/features/frame/app-frame.ts`, code: `import { y } from "@orvane/business/ui/button";` },
      { filename: `${F}/route-table.ts`, code: `import { loadFrameRoute } from "./features/frame";` },
      { filename: `${F}/app-features.ts`, code: `import { s } from "@orvane/business/features/skills";` },
      { filename: `${B}/api/console-api.ts`, code: `import { z } from "zod"; import { t } from "../i18n/instance";` },
      { filename: `${F}/desktop-runtime/desktop-runtime.ts`, code: `import { h } from "./host-bridge";` },
      {
        filename: `${F}/features/login/index.ts`,
        code: `export const l = { load: () => import("./routes/login-route") };`,
      },
    ],
    invalid: [
      {
        name: "a feature reaches into another feature",
        filename: `${B}/features/skills/routes/skills-page.ts`,
        code: `import { agent } from "../../agents/model/agent";`,
        errors: [{ messageId: "deepImport" }],
      },
      {
        name: "a frontend feature reaches into a business feature",
        filename: `${F}/features/frame/app-frame.ts`,
        code: `import { fetchMeState } from "@orvane/business/features/me/api/me-state";`,
        errors: [{ messageId: "deepImport" }],
      },
      {
        name: "frontend features through the @/ alias, re-exports and lazy imports",
        filename: `${F}/boot/wiring.ts`,
        code: `import { a } from "@/features/sessions/channel-url"; export { b } from "../features/frame/menu"; const c = () => import("../features/login/routes/login-route");`,
        errors: [{ messageId: "deepImport" }, { messageId: "deepImport" }, { messageId: "deepImport" }],
      },
      {
        name: "shared business code imports a feature, even its index",
        filename: `${B}/i18n/console-locale-provider.ts`,
        code: `import { p } from "../features/preferences";`,
        errors: [{ messageId: "sharedImportsFeature" }],
      },
      {
        name: "business imports the desktop app",
        filename: `${B}/features/skills/index.ts`,
        code: `import { r } from "../../../../../frontend/src/desktop-runtime/desktop-runtime";`,
        errors: [{ messageId: "businessImportsApp" }],
      },
      {
        name: "the host bridge outside desktop-runtime",
        filename: `${F}/features/frame/update-notice.ts`,
        code: `import { hostAppMethod } from "../../desktop-runtime/host-bridge";`,
        errors: [{ messageId: "hostBridge" }],
      },
    ],
  });
});

test("the repository's lint configuration refuses a cross-feature deep import", async () => {
  const root = fileURLToPath(new URL("../..", import.meta.url));
  const eslint = new ESLint({ cwd: root });
  const code = `import { fetchMeState } from "@orvane/business/features/me/api/me-state";\nexport const f = fetchMeState;\n`;
  const [result] = await eslint.lintText(code, {
    filePath: `${root}frontend/src/features/frame/deep-import-fixture.ts`,
  });
  assert.deepEqual(
    result.messages.map((message) => message.ruleId),
    ["orvane/import-boundaries"],
  );
  const [clean] = await eslint.lintText(code.replace("/api/me-state", ""), {
    filePath: `${root}frontend/src/features/frame/deep-import-fixture.ts`,
  });
  assert.deepEqual(clean.messages, []);
});
