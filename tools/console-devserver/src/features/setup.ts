// First-run setup. GET /setup answers without a token. A server started with --fresh walks the whole
// wizard: data directory, administrator, first model (models.ts), runtime assets (setup-runtime.ts),
// runtime components (setup-components.ts), then POST /admin/setup/complete. Every step is kept on
// disk under --data, so a setup interrupted halfway resumes where it stopped. A server started
// without --fresh counts as set up.
import { accessSync, constants, mkdirSync, unlinkSync, writeFileSync } from "node:fs";
import { isAbsolute, join } from "node:path";
import { badRequest, forbidden, refused, unauthorized } from "../envelope.ts";
import { bearerToken } from "../http.ts";
import type { RequestContext } from "./registry.ts";
import { modelsDocument } from "./models.ts";
import type { Feature, FeatureContext } from "./registry.ts";
import { Components, initialComponents, type ComponentsDocument } from "./setup-components.ts";
import { initialRuntime, RUNTIME_STAGES, RuntimeInstaller, runtimeRecord, type RuntimeDocument, type RuntimeStage } from "./setup-runtime.ts";

export interface SetupDocument {
  completed: boolean;
  completed_at: number;
  completion_source: string;
  root_dir: string;
  root_dir_configured: boolean;
  root_dir_restart_required?: boolean;
  root_dir_restart_command?: string;
}

export function setupDocument(ctx: Pick<FeatureContext, "store" | "options">) {
  return ctx.store.document<SetupDocument>("setup", () => ({
    completed: !ctx.options.fresh,
    completed_at: ctx.options.fresh ? 0 : Math.floor(Date.now() / 1000),
    completion_source: ctx.options.fresh ? "" : "devserver",
    // a fresh server proposes a folder of its own; it counts only once confirmed
    root_dir: ctx.options.dataDir ? join(ctx.options.dataDir, "workspace") : "",
    root_dir_configured: !ctx.options.fresh,
    root_dir_restart_required: false,
    root_dir_restart_command: "",
  }));
}

export const ROOT_DIR_MAX_LENGTH = 4096;

/** Why a data directory path is refused before anything touches the disk, or "" when it is fine. */
export function rootDirProblem(path: string): string {
  if (!path) return "root_dir is required";
  if (path.length > ROOT_DIR_MAX_LENGTH) return `root_dir is longer than ${ROOT_DIR_MAX_LENGTH} characters`;
  if (/[\u0000-\u001f]/.test(path)) return "root_dir contains control characters";
  if (!isAbsolute(path)) return "root_dir must be an absolute path";
  if (path.split("/").includes("..")) return 'root_dir must not contain ".."';
  return "";
}

/** Creates the directory when needed and checks that the server can write into it. */
function prepareRootDir(path: string): void {
  try {
    mkdirSync(path, { recursive: true, mode: 0o700 });
    accessSync(path, constants.W_OK);
    const probe = join(path, `.orvane-write-check-${process.pid}`);
    writeFileSync(probe, "");
    unlinkSync(probe);
  } catch (err) {
    const code = (err as NodeJS.ErrnoException).code ?? "";
    throw refused(`the data directory ${path} is not writable by the server${code ? ` (${code})` : ""}`, 10021);
  }
}

const toText = (v: unknown) => (typeof v === "string" ? v : "");

/** The setup wizard's administrator rules, checked again on the server. */
export function adminProblem(userName: string, password: string): string {
  if (!/^[A-Za-z][A-Za-z0-9._-]*$/.test(userName)) return "user_name must start with a letter and hold only letters, digits, '.', '_' or '-'";
  if (userName.length > 64) return "user_name is longer than 64 characters";
  if ([...password].length < 6) return "password must contain at least 6 characters";
  return "";
}

export const setupFeature: Feature = {
  name: "setup",
  register(ctx) {
    const doc = setupDocument(ctx);
    const runtimeDoc = ctx.store.document<RuntimeDocument>("setup-runtime", () => initialRuntime(!ctx.options.fresh || doc.get().completed));
    const componentsDoc = ctx.store.document<ComponentsDocument>("setup-components", () => initialComponents(!ctx.options.fresh || doc.get().completed));
    const models = modelsDocument(ctx);
    const settings = { stepMs: Number(process.env.ORVANE_DEV_SETUP_STEP_MS) || 400, failNext: null as RuntimeStage | null };
    const rootDir = () => (doc.get().root_dir_configured ? doc.get().root_dir : "");
    const installer = new RuntimeInstaller(runtimeDoc, settings, rootDir, ctx.log);
    const components = new Components(componentsDoc, () => runtimeDoc.get().ready, () => settings.stepMs);
    installer.resumeIfRunning();
    ctx.onClose(() => installer.close());

    const state = () => {
      const d = doc.get();
      return {
        completed: d.completed,
        admin_required: !ctx.users.hasAdmin(),
        root_dir: d.root_dir,
        root_dir_configured: d.root_dir_configured,
        root_dir_restart_required: d.root_dir_restart_required ?? false,
        root_dir_restart_command: d.root_dir_restart_command ?? "",
        runtime_assets: runtimeRecord(runtimeDoc.get()),
        completed_at: d.completed_at,
        completion_source: d.completion_source,
        setup_version: 1,
      };
    };

    const notCompleted = () => {
      if (doc.get().completed) throw refused("setup is already complete", 10020);
    };

    /** Once an administrator exists, public setup calls need an administrator's sign-in. */
    const requireAdminOnceCreated = ({ req }: RequestContext) => {
      if (!ctx.users.hasAdmin()) return;
      const token = bearerToken(req);
      const found = token ? ctx.signIns.resolve(token) : null;
      if (!found) throw unauthorized("sign in as an administrator to change the setup");
      if (!found.user.is_admin) throw forbidden("administrators only");
    };

    ctx.route("GET", "/setup", () => state(), "public");

    ctx.route(
      "POST",
      "/setup/root-dir",
      (rc) => {
        notCompleted();
        requireAdminOnceCreated(rc);
        const path = toText((rc.body as Record<string, unknown> | undefined)?.root_dir).trim();
        const problem = rootDirProblem(path);
        if (problem) throw badRequest(problem, 40021);
        prepareRootDir(path);
        doc.update((d) => {
          d.root_dir = path;
          d.root_dir_configured = true;
        });
        return state();
      },
      "public",
    );

    ctx.route(
      "POST",
      "/setup/admin",
      async ({ body }) => {
        notCompleted();
        if (ctx.users.hasAdmin()) throw refused("an administrator already exists", 10010);
        if (!doc.get().root_dir_configured) throw refused("confirm the data directory first", 10022);
        const b = (body ?? {}) as Record<string, unknown>;
        const userName = toText(b.user_name).trim();
        const password = toText(b.password);
        const problem = adminProblem(userName, password);
        if (problem) throw badRequest(problem, 40022);
        try {
          await ctx.users.upsert({ user_name: userName, password, is_admin: true, advanced_enabled: true });
        } catch (err) {
          throw badRequest((err as Error).message);
        }
        return state();
      },
      "public",
    );

    ctx.route(
      "POST",
      "/admin/setup/runtime-assets/install",
      () => {
        notCompleted();
        installer.start();
        return runtimeRecord(runtimeDoc.get());
      },
      "admin",
    );

    ctx.route("GET", "/admin/file-processing/components", () => components.reply(), "admin");
    ctx.route("POST", "/admin/file-processing/components/refresh", () => components.refresh(), "admin");
    ctx.route("POST", "/admin/file-processing/components/actions/install", ({ body }) => components.install(body), "admin");

    ctx.route(
      "POST",
      "/admin/setup/complete",
      () => {
        const d = doc.get();
        if (d.completed) return state();
        const missing = [
          (!d.root_dir_configured || d.root_dir_restart_required) && "data directory",
          models.get().items.length === 0 && "model",
          !runtimeDoc.get().ready && "runtime assets",
          !components.ready() && "runtime components",
        ].filter(Boolean);
        if (missing.length > 0) throw refused(`setup is not finished: ${missing.join(", ")}`, 10023);
        doc.update((x) => {
          x.completed = true;
          x.completed_at = Math.floor(Date.now() / 1000);
          x.completion_source = "wizard";
        });
        return state();
      },
      "admin",
    );

    // Test hooks: a restart the new directory needs, the pace of the installation, a failing stage.
    ctx.control("POST", "setup/root-dir-restart", (b) => {
      doc.update((d) => {
        d.root_dir_restart_required = b.required === true;
        d.root_dir_restart_command = typeof b.command === "string" ? b.command : "";
      });
      return state();
    });
    ctx.control("POST", "setup/runtime", (b) => {
      if (b.step_ms !== undefined) {
        if (!Number.isSafeInteger(b.step_ms) || (b.step_ms as number) < 1 || (b.step_ms as number) > 60_000) throw badRequest("step_ms must be 1-60000");
        settings.stepMs = b.step_ms as number;
      }
      if (b.fail_stage !== undefined) {
        if (!RUNTIME_STAGES.includes(b.fail_stage as RuntimeStage)) throw badRequest(`fail_stage must be one of ${RUNTIME_STAGES.join(", ")}`);
        settings.failNext = b.fail_stage as RuntimeStage;
      }
      return { step_ms: settings.stepMs, fail_stage: settings.failNext, runs: runtimeDoc.get().runs };
    });
  },
};
