// First-run state: GET /setup answers without a token. A server started with --fresh has no
// administrator until POST /setup/admin creates one, and counts as set up after
// POST /admin/setup/complete.
import { badRequest, refused } from "../envelope.ts";
import type { Feature, FeatureContext } from "./registry.ts";

export interface SetupDocument {
  completed: boolean;
  completed_at: number;
  completion_source: string;
  root_dir: string;
  root_dir_configured: boolean;
}

export function setupDocument(ctx: Pick<FeatureContext, "store" | "options">) {
  return ctx.store.document<SetupDocument>("setup", () => ({
    completed: !ctx.options.fresh,
    completed_at: ctx.options.fresh ? 0 : Math.floor(Date.now() / 1000),
    completion_source: ctx.options.fresh ? "" : "devserver",
    root_dir: ctx.options.dataDir ?? "",
    root_dir_configured: !ctx.options.fresh,
  }));
}

export const setupFeature: Feature = {
  name: "setup",
  register(ctx) {
    const doc = setupDocument(ctx);
    const state = () => {
      const d = doc.get();
      const ready = d.completed;
      return {
        completed: d.completed,
        admin_required: !ctx.users.hasAdmin(),
        root_dir: d.root_dir,
        root_dir_configured: d.root_dir_configured,
        root_dir_restart_required: false,
        root_dir_restart_command: "",
        runtime_assets: { ready, installing: false, progress: ready ? 100 : 0, stage: ready ? "ready" : "", error: "", revision: ready ? "dev" : "", updated_at: d.completed_at },
        completed_at: d.completed_at,
        completion_source: d.completion_source,
        setup_version: 1,
      };
    };

    ctx.route("GET", "/setup", () => state(), "public");

    ctx.route(
      "POST",
      "/setup/admin",
      async ({ body }) => {
        if (ctx.users.hasAdmin()) throw refused("an administrator already exists", 10010);
        const b = (body ?? {}) as Record<string, unknown>;
        const userName = typeof b.user_name === "string" ? b.user_name.trim() : "";
        const password = typeof b.password === "string" ? b.password : "";
        if (!userName || !password) throw badRequest("user_name and password are required");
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
      "/admin/setup/complete",
      () => {
        doc.update((d) => {
          d.completed = true;
          d.completed_at = Math.floor(Date.now() / 1000);
          d.completion_source = "wizard";
          d.root_dir_configured = true;
        });
        return state();
      },
      "admin",
    );
  },
};
