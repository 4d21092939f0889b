// The runtime components record (GET /admin/file-processing/components and the replies of its
// refresh and install calls).
import { z } from "zod";
import { flag, integer, list, oneOf, parseRecord, text } from "../../../validation/record";

const commandSchema = z.object({ command: text(), path: text(), status: text(), version: text(), error: text() });

const componentSchema = z
  .object({
    capability: text(),
    name: text(),
    description: text(),
    category: text(),
    component: text(),
    revision: text(),
    install_hint: text(),
    error: text(),
    required: flag(),
    ready: flag(),
    installable: flag(),
    status: oneOf(["ready", "probing", "missing", "version_unsupported", "error"], "missing"),
    execution_scope: text(),
    packages: list(z.string()),
    commands: list(commandSchema),
    source: z.enum(["sandbox_backend", "managed_runtime", "host_adapter"]).nullish(),
  })
  .transform((c) => ({ ...c, source: c.source ?? componentSource(c.capability) }));

/** The source of a component that does not name one, from its capability. */
export function componentSource(capability: string): "sandbox_backend" | "managed_runtime" | "host_adapter" {
  if (capability === "runtime.cli_isolation") return "sandbox_backend";
  if (capability === "runtime.python" || capability === "runtime.node") return "managed_runtime";
  return "host_adapter";
}

const installPlanSchema = z.object({
  commands: list(z.string()),
  packages: list(z.string()),
  platform: text(),
  requires_authorization: flag(true),
  summary: text(),
});

export const runtimeComponentsSchema = z.object({
  components: list(componentSchema),
  ready: flag(),
  platform: text(),
  generated_at: integer(),
  install_plan: installPlanSchema.nullish().transform((plan) => plan ?? null),
});
export type RuntimeComponents = z.output<typeof runtimeComponentsSchema>;
export type RuntimeComponent = RuntimeComponents["components"][number];

export const parseRuntimeComponents = (data: unknown): RuntimeComponents => parseRecord(runtimeComponentsSchema, data);

/** The text a row shows as its current issue: the component's error, else its first command's. */
export function componentIssue(component: RuntimeComponent): string {
  return component.error || component.commands.find((c) => c.error)?.error || "";
}
