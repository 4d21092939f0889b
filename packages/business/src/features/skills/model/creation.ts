// The skill creation dialog's state: chosen method, inputs, steps and the stored result.
import type { CreateRequestResult } from "../api/skill-records";

export type CreationMethod = "zip_import" | "network_download" | "target_description";
export type StepId = "source" | "validate" | "agent_process";
export type StepStatus = "pending" | "current" | "done" | "error";

export interface CreationStep {
  id: StepId;
  status: StepStatus;
  message: string;
}

export interface CreationState {
  method: CreationMethod;
  file: File | null;
  url: string;
  goal: string;
  result: CreateRequestResult | null;
  pendingOverwrite: { method: CreationMethod; skillName: string } | null;
  steps: CreationStep[];
}

export const METHODS: readonly CreationMethod[] = ["zip_import", "network_download", "target_description"];
const STEP_IDS: readonly StepId[] = ["source", "validate", "agent_process"];

export const freshSteps = (): CreationStep[] => STEP_IDS.map((id) => ({ id, status: "pending", message: "" }));

export function initialCreation(method: CreationMethod = "zip_import"): CreationState {
  return { method, file: null, url: "", goal: "", result: null, pendingOverwrite: null, steps: freshSteps() };
}

export type CreationEvent =
  | { type: "reset" }
  | { type: "methodChosen"; method: CreationMethod }
  | { type: "fileChosen"; file: File | null }
  | { type: "urlChanged"; url: string }
  | { type: "goalChanged"; goal: string }
  | { type: "update"; patch: Partial<CreationState> };

export function creationReducer(state: CreationState, event: CreationEvent): CreationState {
  switch (event.type) {
    case "reset":
      return initialCreation();
    case "methodChosen":
      return initialCreation(event.method);
    case "fileChosen":
      return { ...state, file: event.file, result: null, steps: freshSteps() };
    case "urlChanged":
      return { ...state, url: event.url, result: null, steps: freshSteps() };
    case "goalChanged":
      return { ...state, goal: event.goal, result: null, steps: freshSteps() };
    case "update":
      return { ...state, ...event.patch };
  }
}

/** The steps with some of them changed. */
export function withSteps(
  steps: CreationStep[],
  changes: Partial<Record<StepId, [StepStatus, string?]>>,
): CreationStep[] {
  return steps.map((step) => {
    const change = changes[step.id];
    return change ? { ...step, status: change[0], message: change[1] ?? "" } : step;
  });
}

export const isZipName = (name: string) => name.toLowerCase().endsWith(".zip");

export type URLProblem = "empty" | "unavailable" | null;

/** Why a SKILL.md link cannot be imported, or null. */
export function skillURLProblem(raw: string): URLProblem {
  const value = raw.trim();
  if (value === "") return "empty";
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return "unavailable";
  }
  if (url.protocol !== "https:") return "unavailable";
  if (!url.pathname.toLowerCase().endsWith("/skill.md")) return "unavailable";
  return null;
}

/** Bytes as "812 B", "1.5 KiB" or "3.2 MiB". */
export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MiB`;
}

/** Where "view progress" goes for a created session. */
export const sessionAddress = (sessionId: string) =>
  sessionId ? `/app/sessions?sessionId=${encodeURIComponent(sessionId)}` : "/app/sessions";
