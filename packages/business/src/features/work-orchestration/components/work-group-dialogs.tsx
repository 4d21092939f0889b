import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { ConfirmDialog } from "../../../ui/confirm-dialog";
import { Input, Label } from "../../../ui/input";

/** Renames a work group; the trimmed title must not be blank. Closing clears the form. */
export function RenameDialog(props: {
  open: boolean;
  initialTitle: string;
  busy: boolean;
  onSave: (title: string) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const [title, setTitle] = useState("");
  useEffect(() => setTitle(props.open ? props.initialTitle : ""), [props.open, props.initialTitle]);
  const trimmed = title.trim();
  return (
    <ConfirmDialog
      open={props.open}
      onOpenChange={(open) => (open ? undefined : props.onClose())}
      testId="rename-work-group-dialog"
      title={t("workGroups.editingWorkArrangement")}
      description={t("workGroups.workArrangementNameModifiedAgent")}
      confirmLabel={t("common.save")}
      busy={props.busy}
      confirmDisabled={!trimmed}
      onConfirm={() => props.onSave(trimmed)}
    >
      <form
        className="flex flex-col gap-1.5"
        autoComplete="off"
        onSubmit={(event) => {
          event.preventDefault();
          if (trimmed && !props.busy) props.onSave(trimmed);
        }}
      >
        <Label htmlFor="work-group-title">{t("workGroups.workArrangementName")}</Label>
        <Input
          id="work-group-title"
          value={title}
          maxLength={200}
          placeholder={t("workGroups.exampleAiNewsReleaseProcessPlaceholder")}
          onChange={(e) => setTitle(e.target.value)}
        />
      </form>
    </ConfirmDialog>
  );
}

/** Asks before a work group is deleted. */
export function DeleteDialog(props: { open: boolean; busy: boolean; onConfirm: () => void; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <ConfirmDialog
      open={props.open}
      onOpenChange={(open) => (open ? undefined : props.onClose())}
      testId="delete-work-group-dialog"
      destructive
      title={t("workGroups.deleteWorkArrangement")}
      description={t("workGroups.deletionWorkArrangementCanvasDirectory")}
      confirmLabel={t("common.delete")}
      busy={props.busy}
      onConfirm={props.onConfirm}
    />
  );
}
