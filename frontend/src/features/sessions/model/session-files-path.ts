// Where a session keeps its files, and how a path named in a message is found there.

/** The session's working folder in the workspace. */
export function sessionWorkingFolder(sessionId: string): string {
  return `workspace/sessions/${sessionId}`;
}

/**
 * Maps a path a message or tool names to a workspace path: "workspace" paths stay, "sessions/..."
 * gets "workspace/" in front, "artifacts/" and "tmp/" are placed in the session's working folder,
 * anything else stays as written ("./" dropped, backslashes turned into "/").
 */
export function mapSessionFilePath(path: string, sessionId: string): string {
  const clean = path.replaceAll("\\", "/").replace(/^\.\//, "");
  if (clean === "workspace" || clean.startsWith("workspace/")) return clean;
  if (clean.startsWith("sessions/")) return `workspace/${clean}`;
  if (clean.startsWith("artifacts/") || clean.startsWith("tmp/")) return `${sessionWorkingFolder(sessionId)}/${clean}`;
  return clean;
}
