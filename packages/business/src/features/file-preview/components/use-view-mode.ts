import { useState } from "react";
import {
  decideDisplayKind,
  initialViewMode,
  viewerFacts,
  type DisplayKind,
  type ViewMode,
} from "../model/display-kind";
import type { FilePreviewRecord } from "../model/preview-record";

/** The view mode of a preview, reset to the kind's own start whenever another record arrives. */
export function useViewMode(preview: FilePreviewRecord | undefined): {
  kind: DisplayKind | null;
  mode: ViewMode;
  setMode: (mode: ViewMode) => void;
} {
  const kind = preview ? decideDisplayKind(preview, viewerFacts()) : null;
  const [state, setState] = useState<{ record: FilePreviewRecord | undefined; mode: ViewMode }>({
    record: undefined,
    mode: "preview",
  });
  if (preview !== state.record) {
    const next = { record: preview, mode: kind ? initialViewMode(kind) : ("preview" as ViewMode) };
    setState(next);
    return { kind, mode: next.mode, setMode: (mode) => setState({ record: preview, mode }) };
  }
  return { kind, mode: state.mode, setMode: (mode) => setState({ record: preview, mode }) };
}
