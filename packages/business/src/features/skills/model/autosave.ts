// The file editor's save state machine. Pure: the hook around it owns the timer and the call.
//
//   idle   - the file is not editable
//   saved  - the text equals the last saved text
//   dirty  - edited, waiting for the autosave delay
//   saving - a write is under way
//   error  - the last write failed; the text is kept and the error shown until the next edit or retry

export type SaveStatus = "idle" | "saved" | "dirty" | "saving" | "error";

export const AUTOSAVE_DELAY_MS = 700;

export interface AutosaveState {
  status: SaveStatus;
  text: string;
  lastSaved: string;
  error: string;
  /** the write under way: its number and the text it sends */
  inFlight: { id: number; text: string } | null;
  nextId: number;
  /** the last failure was a version conflict (someone else changed the skill) */
  conflict: boolean;
}

export type AutosaveEvent =
  | { type: "edited"; text: string }
  | { type: "saveStarted" }
  | { type: "saveSucceeded"; id: number }
  | { type: "saveFailed"; id: number; error: string; conflict?: boolean };

export function initialAutosave(text: string, editable: boolean, savedText = text): AutosaveState {
  const status: SaveStatus = !editable ? "idle" : text === savedText ? "saved" : "dirty";
  return { status, text, lastSaved: savedText, error: "", inFlight: null, nextId: 1, conflict: false };
}

export function autosaveReducer(state: AutosaveState, event: AutosaveEvent): AutosaveState {
  if (state.status === "idle") return state;
  switch (event.type) {
    case "edited": {
      let status: SaveStatus;
      if (state.inFlight) status = event.text === state.inFlight.text ? "saving" : "dirty";
      else status = event.text === state.lastSaved ? "saved" : "dirty";
      return { ...state, text: event.text, status, error: "", conflict: false };
    }
    case "saveStarted":
      if (state.inFlight || state.text === state.lastSaved) return state;
      return {
        ...state,
        status: "saving",
        inFlight: { id: state.nextId, text: state.text },
        nextId: state.nextId + 1,
        error: "",
      };
    case "saveSucceeded": {
      if (state.inFlight?.id !== event.id) return state;
      const lastSaved = state.inFlight.text;
      // Edited while the write was under way: the newer text still waits for its own save.
      const status: SaveStatus = state.text === lastSaved ? "saved" : "dirty";
      return { ...state, lastSaved, inFlight: null, status, error: "", conflict: false };
    }
    case "saveFailed": {
      if (state.inFlight?.id !== event.id) return state;
      if (state.text !== state.inFlight.text) return { ...state, inFlight: null, status: "dirty" };
      return { ...state, inFlight: null, status: "error", error: event.error, conflict: event.conflict ?? false };
    }
  }
}

/** A write should be scheduled: there is unsaved text and nothing under way (errors wait for an edit or a retry). */
export const wantsAutosave = (state: AutosaveState) => state.status === "dirty" && state.inFlight === null;

/** Text that the server does not hold yet. */
export const hasUnsavedText = (state: AutosaveState) => state.status !== "idle" && state.text !== state.lastSaved;
