import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { useCreateEditDraft } from "../api/create-edit-draft";
import { useDeleteSkill } from "../api/delete-skill";
import { usePublishEditDraft } from "../api/publish-edit-draft";
import { useSubmitSkill } from "../api/submit-skill";
import { ConfirmDialog } from "../../../ui/confirm-dialog";

export type LifeCycleDialog = { kind: "edit" | "publish" | "submit" | "delete"; id: string; name: string };

export interface SkillActionDialogsProps {
  dialog: LifeCycleDialog | null;
  onClose: () => void;
  admin: boolean;
  /** after entering edit mode */
  onEditDraftReady: (id: string) => void;
  onDeleted: (id: string) => void;
}

/** The life-cycle dialogs of the skills page; failures toast and leave the dialog open. */
export function SkillActionDialogs({ dialog, onClose, admin, onEditDraftReady, onDeleted }: SkillActionDialogsProps) {
  const { t } = useTranslation();
  const draft = useCreateEditDraft();
  const publish = usePublishEditDraft();
  const submit = useSubmitSkill();
  const remove = useDeleteSkill(admin);
  if (!dialog) return null;
  const name = dialog.name || t("adminSkills.unnamedSkill");
  const fail = (error: unknown) => toast.error(shownErrorText(error));
  const openChange = (open: boolean) => (open ? undefined : onClose());

  switch (dialog.kind) {
    case "edit":
      return (
        <ConfirmDialog
          open
          testId="skill-edit-dialog"
          onOpenChange={openChange}
          title={t("adminSkills.enterEditMode")}
          description={t("adminSkills.systemCopySkillEditingDraft")}
          confirmLabel={t("adminSkills.confirmEdit")}
          busy={draft.isPending}
          onConfirm={() =>
            draft.mutate(dialog.id, {
              onSuccess: () => {
                onClose();
                onEditDraftReady(dialog.id);
              },
              onError: fail,
            })
          }
        >
          <p className="text-sm break-words text-zinc-800 dark:text-zinc-200">
            {t("adminSkills.confirmEditingSkill")}
            {name}
            {t("agentDefinitions.deleteMessageSuffix")}
          </p>
        </ConfirmDialog>
      );
    case "publish":
      return (
        <ConfirmDialog
          open
          testId="skill-publish-dialog"
          onOpenChange={openChange}
          title={t("adminSkills.publishPrivateRepository")}
          description={t("adminSkills.systemOverwriteOfficialSkillEditing")}
          confirmLabel={t("adminSkills.confirmRelease")}
          busy={publish.isPending}
          onConfirm={() =>
            publish.mutate(dialog.id, {
              onSuccess: () => {
                toast.success(t("adminSkills.skillDraftPublishedPrivateLibrarySuccess"));
                onClose();
              },
              onError: fail,
            })
          }
        >
          <p className="text-sm break-words text-zinc-800 dark:text-zinc-200">
            {t("adminSkills.confirmReleaseSkill")}
            {name}
            {t("adminSkills.privateVault")}
          </p>
        </ConfirmDialog>
      );
    case "submit":
      return (
        <ConfirmDialog
          open
          testId="skill-submit-dialog"
          onOpenChange={openChange}
          title={t("adminSkills.submitPublicReview")}
          description={t("adminSkills.systemCopyOfficialPrivateSkill")}
          confirmLabel={t("adminSkills.confirmSubmission")}
          busy={submit.isPending}
          onConfirm={() =>
            submit.mutate(dialog.id, {
              onSuccess: () => {
                toast.success(t("adminSkills.submitPublicSuccess"));
                onClose();
              },
              onError: fail,
            })
          }
        >
          <p className="text-sm break-words text-zinc-800 dark:text-zinc-200">
            {t("adminSkills.confirmSubmissionSkill")}
            {name}
            {t("adminSkills.goPublicTreasuryApproval")}
          </p>
        </ConfirmDialog>
      );
    case "delete":
      return (
        <ConfirmDialog
          open
          destructive
          testId="skill-delete-dialog"
          onOpenChange={openChange}
          title={t("adminSkills.confirmDeletionSkillTitle")}
          description={t("adminSkills.deleteDescription")}
          confirmLabel={t("common.confirmDelete")}
          busy={remove.isPending}
          onConfirm={() =>
            remove.mutate(dialog.id, {
              onSuccess: () => {
                toast.success(t("adminSkills.skillDeletedSuccess"));
                onDeleted(dialog.id);
                onClose();
              },
              onError: fail,
            })
          }
        >
          <p className="text-sm break-words text-zinc-800 dark:text-zinc-200">
            {t("adminSkills.confirmDeletionSkill")}
            <strong className="font-semibold">{name}</strong>
            {t("agentDefinitions.deleteMessageSuffix")}
          </p>
        </ConfirmDialog>
      );
  }
}
