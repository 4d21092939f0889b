// What an agent card shows in its footer: the status word and the token count.

/** The translation key of a card's status badge. */
export function statusKey(status: string, lastRound: string): string {
  const lastRoundKey =
    lastRound === "done"
      ? "agentFlow.lastRoundDone"
      : lastRound === "error"
        ? "agentFlow.lastRoundError"
        : lastRound === "interrupted"
          ? "agentFlow.lastRoundInterrupted"
          : null;
  switch (status) {
    case "running":
      return "agentFlow.statusRunning";
    case "guidance_queued":
      return "agentFlow.statusGuidanceQueued";
    case "compressing":
      return "agentFlow.statusCompressing";
    case "waiting_approval":
    case "waiting_pending":
      return "agentFlow.statusWaiting";
    case "finalizing":
      return "agentFlow.statusFinalizing";
    case "finalized":
      return "agentFlow.statusFinalized";
    case "archived":
      return "agentFlow.statusArchived";
    case "interrupted":
      return "agentFlow.statusInterrupted";
    case "error":
      return "agentFlow.statusError";
    case "done":
      return "agentFlow.statusDone";
    case "created":
      return "agentFlow.statusNotRun";
    case "idle":
      return lastRoundKey ?? "agentFlow.statusIdle";
    default:
      return lastRoundKey ?? "agentFlow.statusNotRun";
  }
}

export function tokenText(tokens: number): string {
  if (!Number.isFinite(tokens) || tokens <= 0) return "0 token";
  if (tokens < 1000) return `${tokens} token`;
  return `${(tokens / 1000).toFixed(1)}k token`;
}
