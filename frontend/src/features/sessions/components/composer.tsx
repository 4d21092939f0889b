// The message input at the bottom of the workspace: text, slash commands, attachments (picker,
// drop, paste, file references), send or stop. Enter sends, Shift+Enter breaks the line, and keys
// pressed while an input method is composing never send.
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ClipboardEvent,
  type DragEvent,
  type KeyboardEvent,
} from "react";
import { useQueryClient } from "@tanstack/react-query";
import { ArrowUp, FileText, Loader2, Mic, Paperclip, Square, X } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { Button } from "@orvane/business/ui/button";
import { cn } from "@orvane/business/ui/cn";
import { fetchSessionList } from "../api/list-sessions";
import { refreshSessionPages } from "../api/list-session-pages";
import { resolveFileRefs } from "../api/resolve-file-refs";
import { runSessionCommand } from "../api/run-session-command";
import type { AttachmentRecord } from "../api/session-attachments";
import { loadUploadCapabilities } from "../api/upload-capabilities";
import { uploadAttachment } from "../api/upload-attachment";
import { getChannelClient } from "../channel-ws.client";
import {
  BLOCKING_STATUSES,
  checkLocalFile,
  commandSuggestions,
  copyableFileReference,
  COMMAND_DESCRIPTION_KEYS,
  fileReferences,
  formatFileSize,
  isDisabledCommand,
  MAX_ATTACHMENTS,
  needsServerProcessing,
  offeredCommands,
  PASTE_AS_FILE_BYTES,
  PROCESSING_LABEL_KEYS,
  UPLOAD_CONCURRENCY,
} from "../model/composer-rules";
import { createSubmitter, resolveDraftReferences, type ComposerAttachment } from "../model/composer-submit";
import type { MessageCache } from "../model/message-cache";
import { isRealSessionId, type SessionRecord } from "../model/session-record";
import type { WorkspaceController } from "../model/workspace-controller";
import { sessionRuntimeStore } from "../workspace-store";
import { useSessionRuntimeStore } from "../use-session-runtime-store";

export const ACCEPTED_FILES =
  ".png,.jpg,.jpeg,.webp,.pdf,.docx,.pptx,.xlsx,.txt,.md,.json,.log,.xml,.yaml,.yml,.csv,.tsv,.html,.htm,.css,.js,.jsx,.ts,.tsx,.go,.py,.java,.c,.cc,.cpp,.h,.hpp,.rs,.sh,.sql," +
  "image/png,image/jpeg,image/webp,application/pdf,text/plain,text/markdown,application/json,text/csv,text/html";

export interface ComposerProps {
  session: SessionRecord;
  sessions: readonly SessionRecord[];
  controller: WorkspaceController;
  messages: MessageCache;
  attachmentRecords: readonly AttachmentRecord[];
  reloadAttachments: () => void;
  canSend: boolean;
  canRunCommands: boolean;
  canInterrupt: boolean;
  interrupting: boolean;
  compressing: boolean;
  focusCounter: number;
  onOpenSession: (id: string) => void;
}

/** Remounted empty whenever the store's reset counter moves (another session was chosen). */
export function Composer(props: ComposerProps) {
  const version = useSessionRuntimeStore((s) => s.composerResetVersion);
  return <ComposerInput key={version} {...props} />;
}

const newId = () =>
  globalThis.crypto?.randomUUID?.() ?? `attachment-${Date.now()}-${Math.random().toString(36).slice(2, 10)}`;

function readDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

/** Runs the tasks at most `limit` at a time; results in task order. */
async function limited<T>(tasks: (() => Promise<T>)[], limit: number): Promise<T[]> {
  const results: T[] = new Array(tasks.length);
  let next = 0;
  const worker = async () => {
    while (next < tasks.length) {
      const index = next++;
      results[index] = await tasks[index]();
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, tasks.length) }, worker));
  return results;
}

function ComposerInput({
  session,
  sessions,
  controller,
  messages,
  attachmentRecords,
  reloadAttachments,
  canSend,
  canRunCommands,
  canInterrupt,
  interrupting,
  compressing,
  focusCounter,
  onOpenSession,
}: ComposerProps) {
  const { t, locale } = useConsoleLocale();
  const queryClient = useQueryClient();
  const [draft, setDraft] = useState("");
  const [attachments, setAttachments] = useState<ComposerAttachment[]>([]);
  const [error, setError] = useState("");
  const [highlight, setHighlight] = useState(0);
  const [dragging, setDragging] = useState(false);
  const [busy, setBusy] = useState(false);
  const [menu, setMenu] = useState<{ x: number; y: number; attachment: ComposerAttachment } | null>(null);
  const textarea = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const submitter = useRef(createSubmitter());
  const sessionId = session.id;

  useEffect(() => {
    if (focusCounter > 0) textarea.current?.focus();
  }, [focusCounter]);

  // Grows from one line (20 px) to five (100 px), then scrolls.
  useEffect(() => {
    const el = textarea.current;
    if (!el) return;
    el.style.height = "20px";
    el.style.height = `${Math.min(el.scrollHeight, 100)}px`;
  }, [draft]);

  const offered = useMemo(() => offeredCommands(session, compressing), [session, compressing]);
  const suggestions = useMemo(() => commandSuggestions(draft, offered), [draft, offered]);
  useEffect(() => setHighlight(0), [draft]);

  // Processing states come from the session's attachment list.
  const shown = useMemo(
    () =>
      attachments.map((a) => {
        if (!needsServerProcessing(a)) return a;
        const record = attachmentRecords.find((r) => r.file_id === a.fileId);
        return {
          ...a,
          processingStatus: record?.processing_status ?? "pending",
          processingError: record?.processing_error ?? "",
        };
      }),
    [attachments, attachmentRecords],
  );
  const blocking = shown.find((a) => a.error || BLOCKING_STATUSES.has(a.processingStatus));
  const trimmed = draft.trim();
  const maySubmit = (() => {
    if (blocking || busy) return false;
    if (trimmed.startsWith("/"))
      return attachments.length === 0 && !isDisabledCommand(trimmed, offered) && canRunCommands;
    return (attachments.length > 0 || trimmed !== "") && !isDisabledCommand(trimmed, offered) && canSend;
  })();

  const addLocalFiles = useCallback(
    async (files: File[]) => {
      if (files.length === 0) return;
      setError("");
      if (!isRealSessionId(sessionId)) {
        setError(t("sessions.attachments.selectSessionBeforeUpload"));
        return;
      }
      if (attachments.length + files.length > MAX_ATTACHMENTS) {
        setError(t("sessions.attachments.maxCount", { count: MAX_ATTACHMENTS }));
        return;
      }
      let capabilities;
      try {
        capabilities = await loadUploadCapabilities();
      } catch (cause) {
        setError(cause instanceof Error ? cause.message : String(cause));
        return;
      }
      const results = await limited(
        files.map((file) => async (): Promise<ComposerAttachment> => {
          const image = file.type.startsWith("image/");
          const base: ComposerAttachment = {
            id: newId(),
            name: file.name,
            downloadName: file.name,
            kind: image ? "image" : "file",
            mediaType: file.type || "application/octet-stream",
            size: file.size,
            processingStatus: "done",
          };
          const check = checkLocalFile(file, capabilities);
          if (!check.ok) return { ...base, error: t(check.key, check.params) };
          let uploaded;
          try {
            uploaded = await uploadAttachment(sessionId, file);
          } catch (cause) {
            return {
              ...base,
              error: (cause instanceof Error && cause.message) || t("sessions.attachments.uploadFailed"),
            };
          }
          const result: ComposerAttachment = {
            ...base,
            fileId: uploaded.file_id,
            fileRef: uploaded.file_ref || `#{file:${uploaded.file_id}}`,
            kind: image || uploaded.kind === "image" ? "image" : "file",
            mediaType: uploaded.media_type || base.mediaType,
            size: uploaded.size || file.size,
            sourceHash: uploaded.source_hash,
          };
          if (result.kind === "image") {
            try {
              result.dataUrl = await readDataUrl(file);
            } catch {
              return { ...result, error: t("sessions.attachments.readFileFailed", { name: file.name }) };
            }
          }
          return result;
        }),
        UPLOAD_CONCURRENCY,
      );
      setAttachments((current) => [...current, ...results]);
      const firstError = results.find((r) => r.error)?.error;
      if (firstError) {
        sessionRuntimeStore.enqueueStatusNotice(sessionId, {
          tone: "error",
          title: t("sessions.notice.currentProgress"),
          metaLabel: t("sessions.attachments.statusFailed"),
          message: firstError,
          persistUntilNextRun: true,
        });
      }
      if (results.some((r) => r.fileId)) reloadAttachments();
    },
    [attachments.length, reloadAttachments, sessionId, t],
  );

  const submit = async () => {
    if (!maySubmit) return;
    setBusy(true);
    setError("");
    try {
      const outcome = await submitter.current(
        { text: draft, attachments: shown },
        {
          channel: getChannelClient(),
          store: sessionRuntimeStore,
          controller,
          t,
          english: locale === "en-US",
          now: Date.now,
          selectedSessionId: sessionId,
          sessions: () => sessions,
          reloadSessions: async () => {
            const list = await fetchSessionList();
            queryClient.setQueryData(sessionQueryKeys.list(), list);
            return list;
          },
          openSession: onOpenSession,
          resolveReferences: resolveFileRefs,
          runCommand: runSessionCommand,
          afterCommand: async (targetId, kind) => {
            if (kind === "delete") messages.drop(targetId);
            if (kind === "clear-history") queryClient.setQueryData(sessionQueryKeys.attachments(targetId), []);
            void refreshSessionPages(queryClient);
            const list = await fetchSessionList();
            queryClient.setQueryData(sessionQueryKeys.list(), list);
            return list;
          },
          reloadAttachments: () => reloadAttachments(),
          cachedMessageIds: (id) => [...(messages.timeline(id)?.messages ?? [])].map((m) => m.id),
        },
      );
      if (outcome.sent) {
        setDraft("");
        setAttachments([]);
      } else {
        if (outcome.error) setError(outcome.error);
        if (outcome.attachments) setAttachments(outcome.attachments);
        if (outcome.text !== undefined && outcome.text !== draft.trim()) setDraft(outcome.text);
      }
    } finally {
      setBusy(false);
    }
  };

  const interrupt = async () => {
    if (!canInterrupt || interrupting) return;
    controller.setInterrupting(sessionId, true);
    sessionRuntimeStore.enqueueStatusNotice(sessionId, {
      title: t("sessions.notice.interruptTitle"),
      message: t("sessions.notice.interruptRequested"),
      metaLabel: t("sessions.notice.interrupting"),
      runtimeStatus: "active",
    });
    try {
      await getChannelClient().sendChatInterrupt(sessionId);
    } catch {
      controller.setInterrupting(sessionId, false);
      sessionRuntimeStore.enqueueStatusNotice(sessionId, {
        tone: "error",
        message: t("sessions.notice.interruptFailed"),
      });
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // An input method is composing (Chinese, Japanese, ...): its keys are its own.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if (suggestions.length > 0) {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        const step = event.key === "ArrowDown" ? 1 : -1;
        setHighlight((h) => (h + step + suggestions.length) % suggestions.length);
        return;
      }
      const chosen = suggestions[Math.min(highlight, suggestions.length - 1)];
      if (event.key === "Tab" || (event.key === "Enter" && !event.shiftKey && chosen !== trimmed.toLowerCase())) {
        event.preventDefault();
        setDraft(chosen);
        return;
      }
    }
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      void submit();
    }
  };

  const onPaste = async (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const text = event.clipboardData.getData("text/plain");
    if (text && fileReferences(text).length > 0) {
      event.preventDefault();
      try {
        const resolved = await resolveDraftReferences(
          sessionId,
          { text, attachments },
          { resolveReferences: resolveFileRefs, t },
        );
        setAttachments(resolved.attachments);
        setDraft((current) => (current ? `${current} ${resolved.text}` : resolved.text).trim());
      } catch (cause) {
        setError(cause instanceof Error ? cause.message : String(cause));
      }
      return;
    }
    const images = [...event.clipboardData.files].filter((file) => file.type.startsWith("image/"));
    if (images.length > 0) {
      event.preventDefault();
      const named = images.map((file, index) => {
        if (file.name && file.name !== "image.png") return file;
        const ext =
          file.type === "image/gif"
            ? "gif"
            : file.type === "image/jpeg"
              ? "jpg"
              : file.type === "image/webp"
                ? "webp"
                : "png";
        return new File([file], `clipboard-image-${index + 1}.${ext}`, { type: file.type });
      });
      void addLocalFiles(named);
      return;
    }
    if (text && new TextEncoder().encode(text).length > PASTE_AS_FILE_BYTES) {
      event.preventDefault();
      void addLocalFiles([new File([text], "pasted-text.txt", { type: "text/plain" })]);
    }
  };

  const onDrop = (event: DragEvent) => {
    if (!event.dataTransfer.files.length) return;
    event.preventDefault();
    setDragging(false);
    void addLocalFiles([...event.dataTransfer.files]);
  };

  const blockingHint = blocking
    ? blocking.error ||
      (blocking.processingStatus === "failed" || blocking.processingStatus === "too_large"
        ? blocking.processingError || `${blocking.name} ${t(PROCESSING_LABEL_KEYS[blocking.processingStatus])}`
        : t("sessions.composer.attachmentReadyRequired", {
            name: blocking.name,
            status: t(PROCESSING_LABEL_KEYS[blocking.processingStatus]),
          }))
    : "";

  return (
    <div
      data-slot="composer"
      data-dragging={dragging || undefined}
      onDragOver={(event) => {
        if (event.dataTransfer.types.includes("Files")) {
          event.preventDefault();
          setDragging(true);
        }
      }}
      onDragLeave={() => setDragging(false)}
      onDrop={onDrop}
      className={cn(
        "relative rounded-2xl border border-zinc-200 bg-white p-2 shadow-sm dark:border-zinc-700 dark:bg-zinc-900",
        dragging && "border-sky-400 ring-2 ring-sky-200 dark:ring-sky-900",
      )}
    >
      {suggestions.length > 0 && (
        <ul
          role="listbox"
          aria-label={t("sessions.composer.commands")}
          className="absolute inset-x-2 bottom-full mb-2 overflow-hidden rounded-lg border border-zinc-200 bg-white shadow-lg dark:border-zinc-700 dark:bg-zinc-900"
        >
          {suggestions.map((command, index) => (
            <li
              key={command}
              role="option"
              aria-selected={index === highlight}
              onMouseDown={(event) => {
                event.preventDefault();
                setDraft(command);
                textarea.current?.focus();
              }}
              className={cn(
                "flex cursor-pointer items-baseline gap-3 px-3 py-2 text-sm",
                index === highlight && "bg-zinc-100 dark:bg-zinc-800",
              )}
            >
              <span className="font-mono font-medium">{command}</span>
              <span className="truncate text-xs text-zinc-500">{t(COMMAND_DESCRIPTION_KEYS[command])}</span>
            </li>
          ))}
        </ul>
      )}
      {shown.length > 0 && (
        <ul className="mb-2 flex flex-wrap gap-2" aria-label={t("sessions.composer.attachments")}>
          {shown.map((a) => (
            <li
              key={a.id}
              data-slot="attachment-chip"
              data-status={a.error ? "error" : a.processingStatus}
              onContextMenu={(event) => {
                if (!a.fileId) return;
                event.preventDefault();
                setMenu({ x: event.clientX, y: event.clientY, attachment: a });
              }}
              className={cn(
                "flex max-w-[16rem] items-center gap-2 rounded-lg border border-zinc-200 bg-zinc-50 px-2 py-1 text-xs dark:border-zinc-700 dark:bg-zinc-800",
                (a.error || a.processingStatus === "failed" || a.processingStatus === "too_large") &&
                  "border-red-300 text-red-600 dark:border-red-800 dark:text-red-400",
              )}
            >
              {a.dataUrl ? (
                <img src={a.dataUrl} alt="" className="size-6 rounded object-cover" />
              ) : (
                <FileText className="size-4 shrink-0" aria-hidden />
              )}
              <span className="min-w-0 truncate" title={a.name}>
                {a.name}
              </span>
              <span className="shrink-0 text-zinc-500">{formatFileSize(a.size)}</span>
              {!a.error && a.processingStatus !== "done" && (
                <span className="shrink-0">
                  {(a.processingStatus === "pending" || a.processingStatus === "processing") && (
                    <Loader2 className="mr-1 inline size-3 animate-spin" aria-hidden />
                  )}
                  {t(PROCESSING_LABEL_KEYS[a.processingStatus])}
                </span>
              )}
              <button
                type="button"
                aria-label={t("sessions.composer.removeAttachment", { name: a.name })}
                onClick={() => setAttachments((list) => list.filter((item) => item.id !== a.id))}
                className="rounded p-0.5 hover:bg-zinc-200 dark:hover:bg-zinc-700"
              >
                <X className="size-3" aria-hidden />
              </button>
            </li>
          ))}
        </ul>
      )}
      {menu && (
        <div className="fixed inset-0 z-50" onMouseDown={() => setMenu(null)}>
          <div
            role="menu"
            className="absolute min-w-40 rounded-md border border-zinc-200 bg-white p-1 text-sm shadow-lg dark:border-zinc-700 dark:bg-zinc-900"
            style={{ left: menu.x, top: menu.y }}
          >
            <button
              role="menuitem"
              type="button"
              className="w-full rounded px-2 py-1 text-left hover:bg-zinc-100 dark:hover:bg-zinc-800"
              onMouseDown={(event) => {
                event.stopPropagation();
                void navigator.clipboard?.writeText(
                  copyableFileReference(menu.attachment.downloadName, menu.attachment.fileId!),
                );
                setMenu(null);
              }}
            >
              {t("sessions.attachments.copyFileReference")}
            </button>
          </div>
        </div>
      )}
      {(error || blockingHint) && (
        <p role="alert" className="mb-1 px-1 text-xs text-red-600 dark:text-red-400" data-slot="composer-error">
          {error || blockingHint}
        </p>
      )}
      <div className="flex items-end gap-2">
        <input
          ref={picker}
          type="file"
          multiple
          accept={ACCEPTED_FILES}
          className="hidden"
          data-slot="composer-file-input"
          onChange={(event) => {
            const files = [...(event.target.files ?? [])];
            event.target.value = "";
            void addLocalFiles(files);
          }}
        />
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("sessions.composer.localFile")}
          title={t("sessions.composer.upload")}
          onClick={() => picker.current?.click()}
          className="relative"
        >
          <Paperclip aria-hidden />
          {attachments.length > 0 && (
            <span className="absolute -top-1 -right-1 rounded-full bg-zinc-900 px-1 text-[10px] text-white dark:bg-zinc-100 dark:text-zinc-900">
              {attachments.length}
            </span>
          )}
        </Button>
        <textarea
          ref={textarea}
          rows={1}
          value={draft}
          placeholder={t("sessions.composer.messagePlaceholder")}
          aria-label={t("sessions.composer.messagePlaceholder")}
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={onKeyDown}
          onPaste={(event) => void onPaste(event)}
          className="max-h-[100px] min-h-5 flex-1 resize-none self-center bg-transparent text-sm leading-5 text-zinc-900 outline-none placeholder:text-zinc-400 dark:text-zinc-100"
        />
        <Button
          variant="ghost"
          size="icon"
          disabled
          aria-label={t("sessions.composer.voiceUnavailable")}
          title={t("sessions.composer.voiceUnavailable")}
        >
          <Mic aria-hidden />
        </Button>
        {canInterrupt ? (
          <Button
            size="icon"
            variant="outline"
            aria-label={t("sessions.composer.interrupt")}
            title={t("sessions.composer.interrupt")}
            disabled={interrupting}
            onClick={() => void interrupt()}
          >
            <Square aria-hidden />
          </Button>
        ) : (
          <Button
            size="icon"
            aria-label={t("sessions.composer.send")}
            title={t("sessions.composer.send")}
            disabled={!maySubmit}
            onClick={() => void submit()}
          >
            <ArrowUp aria-hidden />
          </Button>
        )}
      </div>
    </div>
  );
}
