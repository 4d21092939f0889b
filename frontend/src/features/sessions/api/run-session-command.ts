// POST /sessions/{id}/commands
import { consoleApi } from "@orvane/business/api/console-api";
import { z } from "zod";
import { str } from "../wire-fields";

const resultSchema = z.object({ kind: str(), outcome: str() });

export async function runSessionCommand(sessionId: string, command: string) {
  return resultSchema.parse(
    await consoleApi.requestJSON(`/sessions/${encodeURIComponent(sessionId)}/commands`, { command }, "POST"),
  );
}
