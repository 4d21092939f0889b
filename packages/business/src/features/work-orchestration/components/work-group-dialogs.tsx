import { Dialog } from "@base-ui/react/dialog";
import { LoaderCircle } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { Input, Label } from "../../../ui/input";

function Frame(props: {
  open: boolean;
  onClose: () => void;
  title: string;
  description: string;
  children: ReactNode;
  testId: string;
}) {
  return (
    <Dialog.Root open={props.open} onOpenChange={(open) => (open ? undefined : props.onClose())}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid={props.testId}
          className="fixed top-1/2 left-1/2 z-50 flex w-[min(92vw,28rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
              {props.title}
            </Dialog.Title>
            <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
              {props.description}
            </Dialog.Description>
          </div>
          {props.children}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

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
    <Frame
      open={props.open}
      onClose={props.onClose}
      testId="rename-work-group-dialog"
      title={t("workGroups.editingWorkArrangement")}
      description={t("workGroups.workArrangementNameModifiedAgent")}
    >
      <form
        className="flex flex-col gap-4"
        autoComplete="off"
        onSubmit={(event) => {
          event.preventDefault();
          if (trimmed && !props.busy) props.onSave(trimmed);
        }}
      >
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="work-group-title">{t("workGroups.workArrangementName")}</Label>
          <Input
            id="work-group-title"
            value={title}
            maxLength={200}
            placeholder={t("workGroups.exampleAiNewsReleaseProcessPlaceholder")}
            onChange={(e) => setTitle(e.target.value)}
          />
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={props.onClose}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" disabled={!trimmed || props.busy}>
            {props.busy ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
            {t("common.save")}
          </Button>
        </div>
      </form>
    </Frame>
  );
}

/** Asks before a work group is deleted. */
export function DeleteDialog(props: { open: boolean; busy: boolean; onConfirm: () => void; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <Frame
      open={props.open}
      onClose={props.onClose}
      testId="delete-work-group-dialog"
      title={t("workGroups.deleteWorkArrangement")}
      description={t("workGroups.deletionWorkArrangementCanvasDirectory")}
    >
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={props.onClose}>
          {t("common.cancel")}
        </Button>
        <Button variant="destructive" disabled={props.busy} onClick={props.onConfirm}>
          {t("common.delete")}
        </Button>
      </div>
    </Frame>
  );
}
