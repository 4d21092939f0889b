import { Dialog } from "@base-ui/react/dialog";
import { X } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { ConfirmDialog } from "../../../ui/confirm-dialog";
import { Badge } from "../../../ui/feedback";
import { choiceLabel, DECISION_CHOICES } from "../model/labels";
import { effectiveDecision, newRule, type PolicyScope, type Rule } from "../model/policy";
import { RuleForm } from "./rule-form";

export interface RuleEditorDrawerProps {
  index: number | null;
  rule: Rule | undefined;
  scope: PolicyScope;
  onClose: () => void;
  onChange: (index: number, rule: Rule) => void;
}

/** The drawer editing the rule at one position; it ignores clicks outside it. */
export function RuleEditorDrawer({ index, rule, scope, onClose, onChange }: RuleEditorDrawerProps) {
  const { t } = useTranslation();
  const open = index !== null && rule !== undefined;
  return (
    <Dialog.Root
      open={open}
      onOpenChange={(next, details) => (!next && details.reason !== "outside-press" ? onClose() : undefined)}
    >
      <Dialog.Portal>
        <Dialog.Popup
          data-testid="rule-editor"
          className="fixed top-0 right-0 z-40 flex h-full w-[min(100vw,36rem)] flex-col border-l border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          {open ? (
            <>
              <header className="flex items-start gap-3 border-b border-zinc-200 px-5 py-4 dark:border-zinc-800">
                <div className="flex min-w-0 flex-1 flex-col gap-1">
                  <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
                    {t("adminApprovalPolicy.ruleEditorTitle", { index: index + 1 })}
                  </Dialog.Title>
                  <Dialog.Description className="text-xs text-zinc-500 dark:text-zinc-400">
                    {t("adminApprovalPolicy.firstMatchWins")}
                  </Dialog.Description>
                  <div className="flex gap-2">
                    <Badge>#{index + 1}</Badge>
                    <Badge>{choiceLabel(t, DECISION_CHOICES, effectiveDecision(rule, scope))}</Badge>
                  </div>
                </div>
                <Dialog.Close render={<Button variant="ghost" size="icon" aria-label={t("common.close")} />}>
                  <X aria-hidden />
                </Dialog.Close>
              </header>
              <div className="min-h-0 flex-1 overflow-auto px-5 py-4">
                <RuleForm rule={rule} scope={scope} onChange={(next) => onChange(index, next)} />
              </div>
            </>
          ) : null}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export interface AddRuleDialogProps {
  kind: "generic" | "tool" | null;
  scope: PolicyScope;
  onClose: () => void;
  onCreate: (rule: Rule) => void;
}

export function AddRuleDialog({ kind, scope, onClose, onCreate }: AddRuleDialogProps) {
  return kind ? <AddRuleDialogBody key={kind} kind={kind} scope={scope} onClose={onClose} onCreate={onCreate} /> : null;
}

function AddRuleDialogBody({ kind, scope, onClose, onCreate }: AddRuleDialogProps & { kind: "generic" | "tool" }) {
  const { t } = useTranslation();
  const [rule, setRule] = useState<Rule>(() => newRule(kind, scope));
  const missingTool = kind === "tool" && !(typeof rule.tool_id === "string" && rule.tool_id.trim());
  return (
    <ConfirmDialog
      open
      onOpenChange={(open) => (open ? undefined : onClose())}
      testId="add-rule-dialog"
      size="lg"
      className="w-[min(94vw,40rem)]"
      title={t(
        kind === "tool" ? "adminApprovalPolicy.addToolRuleDialogTitle" : "adminApprovalPolicy.addRuleDialogTitle",
      )}
      description={t(
        kind === "tool"
          ? "adminApprovalPolicy.addToolRuleDialogDescription"
          : "adminApprovalPolicy.addRuleDialogDescription",
      )}
      confirmLabel={t("adminApprovalPolicy.createRule")}
      confirmDisabled={missingTool}
      onConfirm={() => onCreate(rule)}
    >
      <RuleForm rule={rule} scope={scope} onChange={setRule} />
      {missingTool ? (
        <p className="text-sm text-amber-700 dark:text-amber-400">{t("adminApprovalPolicy.toolRuleRequiresTool")}</p>
      ) : null}
    </ConfirmDialog>
  );
}
