// The user's message: a right-aligned bubble with its attachments, its text,
// a copy button and, for the deletable message, a delete button.
import { useMemo } from "react";
import { Download, FileText, Image as ImageIcon, Trash2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { UserMessageNode } from "@/features/sessions";
import { CopyButton } from "./copy-button";
import { fileReferences, useFileReferences, withoutFileReferences } from "./file-references";
import { formatBytes, inlineFileBlob, messageAttachments, type MessageAttachment } from "./message-attachments";
import type { NodeActions } from "./node-view";

export function UserMessageView({
  node,
  deletable,
  actions,
}: {
  node: UserMessageNode;
  deletable: boolean;
  actions: NodeActions;
}) {
  const { t } = useTranslation();
  const parts = useMemo(() => messageAttachments(node.rawMessage.content.parts, t), [node.rawMessage, t]);
  // References to files the message does not carry as parts are resolved and shown as chips.
  const refs = useMemo(() => {
    const carried = new Set(parts.flatMap((part) => (part.kind === "file_ref" ? [part.reference.toLowerCase()] : [])));
    return fileReferences(node.body).filter((ref) => !carried.has(ref.toLowerCase()));
  }, [node.body, parts]);
  const resolved = useFileReferences(refs, actions.resolveFileReferences);
  const attachments = useMemo<MessageAttachment[]>(
    () =>
      resolved.status === "done"
        ? [
            ...parts,
            ...resolved.files.map((file) => ({
              kind: "file_ref" as const,
              name: file.name || t("sessions.attachments.fileFallbackName"),
              reference: `#{file:${file.fileId}}`,
              size: null,
            })),
          ]
        : parts,
    [parts, resolved, t],
  );
  const shownText =
    resolved.status === "pending" || resolved.status === "done" ? withoutFileReferences(node.body) : node.body;
  const hasText = node.body.trim() !== "";
  return (
    <>
      <div
        data-slot="user-message"
        className="max-w-[90%] rounded-2xl rounded-tr-sm bg-sky-600 px-4 py-2.5 text-sm text-white shadow-xs dark:bg-sky-700"
      >
        <header className="mb-1 flex items-center justify-end gap-2 text-xs text-sky-100">
          <span className="font-medium">{node.label}</span>
          <span>{node.metaLabel}</span>
        </header>
        {attachments.length > 0 && (
          <div className="mb-1.5 flex flex-wrap justify-end gap-1.5">
            {attachments.map((attachment, i) => (
              <AttachmentChip key={i} attachment={attachment} />
            ))}
          </div>
        )}
        {shownText.trim() !== "" && <div className="break-words whitespace-pre-wrap">{shownText}</div>}
      </div>
      <div className="mt-1 flex items-center gap-1">
        {hasText && (
          <CopyButton
            text={node.body}
            label={t("sessions.message.copyContent")}
            copiedLabel={t("sessions.message.copiedContent")}
          />
        )}
        {deletable && actions.onDeleteMessage && (
          <button
            type="button"
            data-slot="delete-message"
            onClick={() => actions.onDeleteMessage?.(node)}
            title={t("sessions.message.deleteMessage")}
            aria-label={t("sessions.message.deleteMessage")}
            className="inline-flex h-7 items-center rounded-md px-1.5 text-zinc-500 hover:bg-red-50 hover:text-red-600 dark:text-zinc-400 dark:hover:bg-red-950 dark:hover:text-red-400"
          >
            <Trash2 className="size-3.5" aria-hidden />
          </button>
        )}
      </div>
    </>
  );
}

function AttachmentChip({ attachment }: { attachment: MessageAttachment }) {
  const Icon = attachment.kind === "image" ? ImageIcon : FileText;
  const save = () => {
    if (attachment.kind !== "inline_file") return;
    const blob = inlineFileBlob(attachment.data);
    if (!blob) return;
    const url = URL.createObjectURL(blob);
    const anchor = document.createElement("a");
    anchor.href = url;
    anchor.download = attachment.name;
    anchor.click();
    setTimeout(() => URL.revokeObjectURL(url), 0);
  };
  return (
    <span
      data-slot="attachment-chip"
      data-kind={attachment.kind}
      title={attachment.kind === "file_ref" ? attachment.reference : attachment.name}
      className="inline-flex max-w-full items-center gap-1 rounded-md bg-white/15 px-2 py-0.5 text-xs"
    >
      <Icon className="size-3.5 shrink-0" aria-hidden />
      <span className="truncate">{attachment.name}</span>
      {attachment.size !== null && <span className="text-sky-100">{formatBytes(attachment.size)}</span>}
      {attachment.kind === "inline_file" && (
        <button type="button" onClick={save} aria-label={attachment.name} className="rounded hover:bg-white/20">
          <Download className="size-3.5" aria-hidden />
        </button>
      )}
    </span>
  );
}
