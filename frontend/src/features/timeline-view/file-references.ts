// File references written in a sent message ("#{file:<id>}"): found, resolved
// once per resolver (node views come and go as the window moves), and taken
// out of the text that is shown.
import { useEffect, useState } from "react";

export interface ResolvedFileReference {
  fileId: string;
  name: string;
}
export type ResolveFileReferences = (refs: string[]) => Promise<readonly ResolvedFileReference[]>;

const REFERENCE = /#\{file:([^}\s]+)\}/gi;
const LINKED_REFERENCE = /\[[^\]\n]*\]\(\s*#\{file:[^}\s]+\}\s*\)/gi;

/** The distinct references in the text (case-insensitive), in order of appearance. */
export function fileReferences(text: string): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const match of text.matchAll(REFERENCE)) {
    const key = match[0].toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(match[0]);
  }
  return out;
}

/** The text without references and the links around them, blanks tidied. */
export function withoutFileReferences(text: string): string {
  return text
    .replace(LINKED_REFERENCE, "")
    .replace(REFERENCE, "")
    .replace(/[ \t]+/g, " ")
    .replace(/ *\n */g, "\n")
    .trim();
}

const cache = new WeakMap<ResolveFileReferences, Map<string, Promise<readonly ResolvedFileReference[]>>>();

function resolveOnce(resolve: ResolveFileReferences, refs: string[]) {
  let byKey = cache.get(resolve);
  if (!byKey) cache.set(resolve, (byKey = new Map()));
  const key = refs.map((ref) => ref.toLowerCase()).join("\n");
  let pending = byKey.get(key);
  if (!pending) {
    pending = resolve(refs);
    byKey.set(key, pending);
    pending.catch(() => byKey.delete(key));
  }
  return pending;
}

export type ReferenceState =
  | { status: "none" }
  | { status: "pending" }
  | { status: "done"; files: readonly ResolvedFileReference[] }
  | { status: "failed" };

export function useFileReferences(refs: string[], resolve: ResolveFileReferences | undefined): ReferenceState {
  const key = refs.join("\n");
  const [state, setState] = useState<ReferenceState>({ status: refs.length && resolve ? "pending" : "none" });
  useEffect(() => {
    if (!resolve || key === "") {
      setState({ status: "none" });
      return;
    }
    let live = true;
    setState({ status: "pending" });
    resolveOnce(resolve, key.split("\n")).then(
      (files) => live && setState({ status: "done", files }),
      () => live && setState({ status: "failed" }),
    );
    return () => {
      live = false;
    };
  }, [key, resolve]);
  return state;
}
