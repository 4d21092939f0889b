import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useReducer, useRef } from "react";
import { isConsoleApiError } from "../../../api/console-api-error";
import { shownErrorText } from "../../../api/error-report";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { useWriteSkillFile } from "../api/write-skill-file";
import { AUTOSAVE_DELAY_MS, autosaveReducer, hasUnsavedText, initialAutosave, wantsAutosave } from "../model/autosave";
import { skillVersion } from "../model/skill-model";
import { unsavedTexts } from "../model/unsaved-texts";

export interface AutosaveOptions {
  skillId: string;
  path: string;
  /** the file's text as the server gave it */
  serverText: string;
  editable: boolean;
  /** the skill version the next write is based on */
  version: number;
}

/**
 * Autosave of one file: a write 700 ms after the last edit, one write at a time, each based on
 * the newest known skill version. Text the server has not confirmed is kept (see unsaved-texts)
 * until a write succeeds, so closing the editor loses nothing; a closed editor still sends it.
 */
export function useAutosave({ skillId, path, serverText, editable, version }: AutosaveOptions) {
  const client = useQueryClient();
  const write = useWriteSkillFile();
  const [state, dispatch] = useReducer(autosaveReducer, undefined, () =>
    initialAutosave(unsavedTexts.get(skillId, path)?.text ?? serverText, editable, serverText),
  );
  const latest = useRef(state);
  latest.current = state;
  const versionRef = useRef(version);
  useEffect(() => {
    versionRef.current = Math.max(versionRef.current, version);
  }, [version]);

  const send = useCallback(
    (content: string) =>
      write({ skillId, path, content, expectedVersion: versionRef.current }).then((detail) => {
        if (detail) versionRef.current = skillVersion(detail.meta);
        if (unsavedTexts.get(skillId, path)?.text === content) unsavedTexts.drop(skillId, path);
      }),
    [write, skillId, path],
  );

  const save = useCallback(() => {
    const current = latest.current;
    if (current.inFlight || current.status === "idle" || current.text === current.lastSaved) return;
    const id = current.nextId;
    const content = current.text;
    dispatch({ type: "saveStarted" });
    send(content).then(
      () => dispatch({ type: "saveSucceeded", id }),
      (error: unknown) => {
        const conflict = isConsoleApiError(error) && error.status === 409;
        // A conflict means the version moved on: read it again so the next write is based on it.
        if (conflict) void client.invalidateQueries({ queryKey: consoleQueryKeys.skillDetail(skillId) });
        dispatch({ type: "saveFailed", id, error: shownErrorText(error), conflict });
      },
    );
  }, [send, client, skillId]);

  // 700 ms after the last edit (or after a write under way ends with newer text waiting).
  useEffect(() => {
    if (!wantsAutosave(state)) return;
    const timer = setTimeout(save, AUTOSAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [state, save]);

  // Keep unconfirmed text outside the editor.
  useEffect(() => {
    if (hasUnsavedText(state)) unsavedTexts.keep(skillId, path, { text: state.text, base: state.lastSaved });
    else if (state.status !== "idle" && !state.inFlight) unsavedTexts.drop(skillId, path);
  }, [state, skillId, path]);

  // Ask before the page goes away with unconfirmed text.
  const unsaved = hasUnsavedText(state);
  useEffect(() => {
    if (!unsaved) return;
    const warn = (event: BeforeUnloadEvent) => event.preventDefault();
    window.addEventListener("beforeunload", warn);
    return () => window.removeEventListener("beforeunload", warn);
  }, [unsaved]);

  // A closed editor still sends its last text (the kept copy stays until it is confirmed).
  useEffect(
    () => () => {
      const last = latest.current;
      if (last.status !== "idle" && !last.inFlight && !last.conflict && last.text !== last.lastSaved)
        void send(last.text).catch(() => undefined);
    },
    [send],
  );

  return {
    state,
    edit: (text: string) => dispatch({ type: "edited", text }),
    retry: save,
  };
}
