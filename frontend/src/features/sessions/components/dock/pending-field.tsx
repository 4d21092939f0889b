// One input of the agent's question: files, one file, a text area, a drop-down (with an optional
// filter or, in the sub-session panel, a search list) or a one-line input.
import { useId, useRef, useState } from "react";
import { Paperclip, X } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Badge } from "@orvane/business/ui/badge";
import { Button } from "@orvane/business/ui/button";
import { Input } from "@orvane/business/ui/input";
import { NativeSelect } from "@orvane/business/ui/native-select";
import { Textarea } from "@orvane/business/ui/textarea";
import type { SessionId } from "@orvane/business/validation/ids";
import { uploadAttachment } from "../../api/upload-attachment";
import { MAX_ATTACHMENTS } from "../../model/composer-rules";
import {
  fieldInput,
  filesOfFieldValue,
  filterOptions,
  type FieldFile,
  type PendingField as Field,
} from "../../model/dock-answer";

export interface PendingFieldProps {
  sessionId: SessionId;
  field: Field;
  value: string;
  onChange: (value: string) => void;
  disabled: boolean;
  /** the sub-session panel shows a searchable select as a search list */
  searchList?: boolean;
  onUploadingChange: (uploading: boolean) => void;
}

export function PendingField(props: PendingFieldProps) {
  const { field } = props;
  const id = useId();
  const input = fieldInput(field);
  return (
    <div className="flex flex-col gap-1" data-slot="pending-field" data-field-key={field.key}>
      <label htmlFor={id} className="text-xs font-medium text-zinc-700 dark:text-zinc-300">
        {field.label || field.key}
        {field.required && <span className="text-red-600"> *</span>}
      </label>
      {field.description && <p className="text-xs text-zinc-500 dark:text-zinc-400">{field.description}</p>}
      {input === "files" || input === "file" ? (
        <FileInput {...props} id={id} multiple={input === "files"} />
      ) : input === "textarea" ? (
        <Textarea
          id={id}
          rows={3}
          value={props.value}
          placeholder={field.placeholder}
          disabled={props.disabled}
          onChange={(e) => props.onChange(e.target.value)}
        />
      ) : input === "select" ? (
        props.searchList && field.searchable ? (
          <SearchList {...props} id={id} />
        ) : (
          <FilteredSelect {...props} id={id} />
        )
      ) : (
        <Input
          id={id}
          value={props.value}
          placeholder={field.placeholder}
          disabled={props.disabled}
          onChange={(e) => props.onChange(e.target.value)}
        />
      )}
    </div>
  );
}

function FilteredSelect({ field, value, onChange, disabled, id }: PendingFieldProps & { id: string }) {
  const { t } = useConsoleLocale();
  const [filter, setFilter] = useState("");
  const options = field.searchable ? filterOptions(field.options, filter) : field.options;
  return (
    <div className="flex flex-col gap-1">
      {field.searchable && (
        <Input
          value={filter}
          placeholder={t("pending.searchCandidates")}
          aria-label={t("pending.searchCandidates")}
          disabled={disabled}
          onChange={(e) => setFilter(e.target.value)}
        />
      )}
      <NativeSelect id={id} value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)}>
        <option value="">{t("pending.request.please")}</option>
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label || option.value}
          </option>
        ))}
      </NativeSelect>
    </div>
  );
}

function SearchList({ field, value, onChange, disabled, id }: PendingFieldProps & { id: string }) {
  const { t } = useConsoleLocale();
  const [filter, setFilter] = useState("");
  const options = filterOptions(field.options, filter);
  const chosen = field.options.find((option) => option.value === value);
  return (
    <div className="flex flex-col gap-1">
      {chosen && (
        <Badge className="self-start">
          {t("pending.createSub.selectedPrefix")} {chosen.label || chosen.value}
        </Badge>
      )}
      <Input
        id={id}
        value={filter}
        placeholder={t("pending.searchCandidates")}
        disabled={disabled}
        onChange={(e) => setFilter(e.target.value)}
      />
      <ul
        role="listbox"
        aria-label={field.label || field.key}
        className="max-h-32 overflow-y-auto rounded border border-zinc-200 dark:border-zinc-700"
      >
        {options.length === 0 ? (
          <li className="px-2 py-1 text-xs text-zinc-500">{t("pending.createSub.matchingCandidates")}</li>
        ) : (
          options.map((option) => (
            <li key={option.value}>
              <button
                type="button"
                role="option"
                aria-selected={option.value === value}
                disabled={disabled}
                onClick={() => onChange(option.value)}
                className="flex w-full flex-col items-start px-2 py-1 text-left text-xs hover:bg-zinc-100 aria-selected:bg-zinc-100 dark:hover:bg-zinc-800 dark:aria-selected:bg-zinc-800"
              >
                <span>{option.label || option.value}</span>
                {option.description && <span className="text-zinc-500">{option.description}</span>}
              </button>
            </li>
          ))
        )}
      </ul>
    </div>
  );
}

function FileInput({
  sessionId,
  value,
  onChange,
  disabled,
  onUploadingChange,
  id,
  multiple,
}: PendingFieldProps & { id: string; multiple: boolean }) {
  const { t } = useConsoleLocale();
  const picker = useRef<HTMLInputElement>(null);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState("");
  const files = filesOfFieldValue(value);
  const room = multiple ? MAX_ATTACHMENTS - files.length : 1;

  const store = (next: FieldFile[]) =>
    onChange(multiple ? JSON.stringify(next) : next[0] ? JSON.stringify(next[0]) : "");

  const upload = async (picked: File[]) => {
    if (picked.length === 0) return;
    setError("");
    setUploading(true);
    onUploadingChange(true);
    try {
      const added: FieldFile[] = [];
      for (const file of picked.slice(0, Math.max(room, 0))) {
        const result = await uploadAttachment(sessionId, file);
        added.push({
          file_id: result.file_id,
          filename: result.filename,
          media_type: result.media_type,
          size: result.size,
        });
      }
      store(multiple ? [...files, ...added] : added);
    } catch (e) {
      setError((e instanceof Error && e.message) || t("pending.uploadAttachmentFailed"));
    } finally {
      setUploading(false);
      onUploadingChange(false);
    }
  };

  return (
    <div className="flex flex-col gap-1">
      {files.length > 0 && (
        <ul className="flex flex-wrap gap-1">
          {files.map((file) => (
            <li
              key={file.file_id}
              className="flex items-center gap-1 rounded-md border border-zinc-200 px-2 py-0.5 text-xs dark:border-zinc-700"
            >
              <Paperclip className="size-3" aria-hidden />
              <span className="max-w-48 truncate">{file.filename || file.file_id}</span>
              <button
                type="button"
                aria-label={t("pending.removeFile")}
                disabled={disabled || uploading}
                onClick={() => store(files.filter((f) => f.file_id !== file.file_id))}
              >
                <X className="size-3" aria-hidden />
              </button>
            </li>
          ))}
        </ul>
      )}
      <input
        ref={picker}
        id={id}
        type="file"
        className="sr-only"
        multiple={multiple}
        disabled={disabled || uploading}
        onChange={(e) => {
          const picked = Array.from(e.target.files ?? []);
          e.target.value = "";
          void upload(picked);
        }}
      />
      {room > 0 || !multiple ? (
        <Button
          type="button"
          size="sm"
          variant="outline"
          className="self-start"
          disabled={disabled || uploading}
          onClick={() => picker.current?.click()}
        >
          {files.length > 0 && !multiple ? t("pending.replaceFile") : t("common.upload")}
        </Button>
      ) : null}
      {error && <p className="text-xs text-red-600 dark:text-red-400">{error}</p>}
    </div>
  );
}
