// What the preview dialog can be asked to show, and where each kind reads its record and bytes.
import type { SystemResourceArea } from "../api/system-resource-file";

export type PreviewTarget =
  | { kind: "workspace"; path: string }
  | { kind: "session-attachment"; fileId: string; name: string; sessionId: string }
  | { kind: "skill-resource"; skillId: string; path: string }
  | { kind: "system-resource"; area: SystemResourceArea; path: string };

/** A target can be loaded when its key fields are not empty. */
export function targetLoadable(target: PreviewTarget | null | undefined): target is PreviewTarget {
  if (!target) return false;
  switch (target.kind) {
    case "workspace":
    case "system-resource":
      return target.path.trim() !== "";
    case "session-attachment":
      return target.fileId.trim() !== "";
    case "skill-resource":
      return target.skillId.trim() !== "" && target.path.trim() !== "";
  }
}

/** The ids that tell targets apart in the cache. */
export function targetIds(target: PreviewTarget): string[] {
  switch (target.kind) {
    case "workspace":
      return [target.path];
    case "session-attachment":
      return [target.fileId];
    case "skill-resource":
      return [target.skillId, target.path];
    case "system-resource":
      return [target.area, target.path];
  }
}

/** The dialog's label for a target; `t` is the translate function. */
export function targetLabel(
  target: PreviewTarget,
  t: (key: string, options?: Record<string, unknown>) => string,
): string {
  let label = "";
  switch (target.kind) {
    case "session-attachment":
      label =
        target.name.trim() || (target.fileId ? t("filePreview.attachmentFallback", { fileId: target.fileId }) : "");
      break;
    case "workspace":
      label = target.path.split("/").filter(Boolean).pop() ?? "";
      break;
    default:
      label = target.path;
  }
  return label.trim() || t("filePreview.defaultContent");
}
