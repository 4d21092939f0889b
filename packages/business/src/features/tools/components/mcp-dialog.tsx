import { Dialog } from "@base-ui/react/dialog";
import { useQueryClient } from "@tanstack/react-query";
import { LoaderCircle } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { Badge } from "../../../ui/badge";
import { Button } from "../../../ui/button";
import { Input, Label } from "../../../ui/input";
import { Textarea } from "../../../ui/textarea";
import { MCP_CALLS } from "../api/mcp-calls";
import type { McpProbeResult } from "../api/tool-records";
import { buildMcpRequest, type McpFormError, type McpFormState } from "../model/mcp-form";
import type { ToolsPageMode } from "../model/tool-model";

export interface McpDialogProps {
  /** `admin` edits the global servers */
  mode: ToolsPageMode;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** the name of the edited row; null when creating */
  currentName: string | null;
  form: McpFormState;
  onFormChange: (form: McpFormState) => void;
  probe: McpProbeResult | null;
  onProbeChange: (probe: McpProbeResult | null) => void;
}

function Field({ id, label, tip, children }: { id: string; label: ReactNode; tip?: ReactNode; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children}
      {tip ? <p className="text-xs text-zinc-500 dark:text-zinc-400">{tip}</p> : null}
    </div>
  );
}

/** Creates or edits one MCP server; the probe asks the server to connect and list the tools. */
export function McpDialog({
  mode,
  open,
  onOpenChange,
  currentName,
  form,
  onFormChange,
  probe,
  onProbeChange,
}: McpDialogProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const calls = MCP_CALLS[mode];
  const [probing, setProbing] = useState(false);
  const [saving, setSaving] = useState(false);
  const set = (patch: Partial<McpFormState>) => onFormChange({ ...form, ...patch });
  const formError = (error: McpFormError) => ("line" in error ? t(error.key, { line: error.line }) : t(error.key));

  // Both calls carry the API key, so they are plain calls: nothing of them stays in the query client.
  const runProbe = async () => {
    const built = buildMcpRequest(form, false);
    if (!built.ok) {
      onProbeChange(null);
      toast.error(formError(built.error));
      return;
    }
    setProbing(true);
    try {
      const result = await calls.probe(built.body);
      onProbeChange(result);
      toast.success(t("adminMcp.testSuccess", { protocol: result.protocol, count: result.tool_count }));
    } catch (error) {
      onProbeChange(null);
      toast.error(shownErrorText(error));
    } finally {
      setProbing(false);
    }
  };

  const runSave = async () => {
    const built = buildMcpRequest(form);
    if (!built.ok) {
      toast.error(formError(built.error));
      return;
    }
    setSaving(true);
    try {
      await calls.save(built.body, currentName);
    } catch (error) {
      setSaving(false);
      toast.error(shownErrorText(error));
      return;
    }
    await calls.invalidate(client);
    setSaving(false);
    toast.success(currentName === null ? t("adminMcp.mcpCreatedSuccess") : t("adminMcp.mcpUpdatedSuccess"));
    onOpenChange(false);
  };

  return (
    <Dialog.Root open={open} onOpenChange={(next) => (saving && !next ? undefined : onOpenChange(next))}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="mcp-dialog"
          className="fixed top-1/2 left-1/2 z-50 flex max-h-[92vh] w-[min(92vw,36rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 overflow-auto rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
              {currentName === null ? t("adminMcp.mcp") : t("adminMcp.editMcp")}
            </Dialog.Title>
            <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
              {mode === "admin"
                ? t("adminMcp.globalMcpServerConnectionParameters")
                : t("adminMcp.personalDialogDescription")}
            </Dialog.Description>
          </div>
          <form
            className="flex flex-col gap-3"
            autoComplete="off"
            onSubmit={(event) => {
              event.preventDefault();
              void runSave();
            }}
          >
            <div className="grid gap-3 sm:grid-cols-2">
              <Field id="mcp-name" label={t("adminMcp.serviceName")}>
                <Input
                  id="mcp-name"
                  value={form.name}
                  onChange={(e) => set({ name: e.target.value })}
                  placeholder={t("adminMcp.exampleOpenaiDocsPlaceholder")}
                  spellCheck={false}
                />
              </Field>
              <Field id="mcp-detected" label={t("adminMcp.detectionResults")}>
                <Input
                  id="mcp-detected"
                  readOnly
                  data-testid="mcp-detected"
                  value={
                    probe
                      ? t("adminMcp.testResult", { protocol: probe.protocol, count: probe.tool_count })
                      : t("adminMcp.detectSavingTesting")
                  }
                />
              </Field>
            </div>
            <Field id="mcp-endpoint" label={t("adminMcp.endpointLabel")}>
              <Input
                id="mcp-endpoint"
                value={form.endpoint}
                onChange={(e) => set({ endpoint: e.target.value })}
                placeholder="https://mcp.example.com/mcp"
                spellCheck={false}
                inputMode="url"
              />
            </Field>
            <Field
              id="mcp-api-key"
              label={t("adminMcp.apiKeyLabel")}
              tip={t("adminMcp.leftBlankFilledInjectedAuthorization")}
            >
              <Input
                id="mcp-api-key"
                type="password"
                autoComplete="new-password"
                value={form.apiKey}
                onChange={(e) => set({ apiKey: e.target.value })}
                placeholder="sk-xxxxxxxxxxxxxxxx"
              />
            </Field>
            <Field
              id="mcp-headers"
              label={t("adminMcp.additionalRequestHeaders")}
              tip={t("adminMcp.perLineSupportsHeaderHeader")}
            >
              <Textarea
                id="mcp-headers"
                rows={3}
                className="font-mono"
                spellCheck={false}
                value={form.headersText}
                onChange={(e) => set({ headersText: e.target.value })}
                placeholder={"X-Workspace=prod\nX-Tenant: demo"}
              />
            </Field>
            {probe && probe.tool_names.length ? (
              <div className="flex flex-wrap gap-1.5" data-testid="mcp-probe-tools">
                {probe.tool_names.map((name) => (
                  <Badge key={name}>{name}</Badge>
                ))}
              </div>
            ) : null}
            <div className="flex justify-end gap-2 pt-1">
              <Button type="button" variant="outline" disabled={saving} onClick={() => onOpenChange(false)}>
                {t("common.cancel")}
              </Button>
              <Button type="button" variant="outline" disabled={saving || probing} onClick={() => void runProbe()}>
                {probing ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
                {probing ? t("common.underTest") : t("observation.test")}
              </Button>
              <Button type="submit" disabled={saving || probing}>
                {saving ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
                {t("common.save")}
              </Button>
            </div>
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
