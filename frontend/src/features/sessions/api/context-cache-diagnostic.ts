// GET /sessions/{id}/context-cache-diagnostic: what the server keeps cached for the session's model
// context, read every 2 s while the page is visible (only for users with the developer model flag).
import { useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "@orvane/business/api/console-api";
import { markErrorShown } from "@orvane/business/api/error-report";
import { visibilityGatedPolling } from "@orvane/business/query/polling";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { isRealSessionId } from "../model/session-record";
import { bool, int, str, stringList } from "../wire-fields";

export const CONTEXT_CACHE_POLL_MS = 2000;

/** Section keys of the answer, in the order they are shown. */
export const CONTEXT_CACHE_SECTIONS = [
  "system_prompt_prefix",
  "loaded_skills",
  "session_execution_context",
  "generated_turn_context",
  "retrieved_long_term_memory",
] as const;
export type ContextCacheSectionKey = (typeof CONTEXT_CACHE_SECTIONS)[number];

/** A list whose broken entries are left out rather than failing the whole answer. */
function listOf<T extends z.ZodType>(item: T) {
  return z
    .unknown()
    .optional()
    .transform((value): z.output<T>[] => {
      if (!Array.isArray(value)) return [];
      return value.flatMap((entry) => {
        const parsed = item.safeParse(entry);
        return parsed.success ? [parsed.data] : [];
      });
    });
}

/** A map of name to count; entries that are not whole numbers are left out. */
const counts = () =>
  z
    .unknown()
    .optional()
    .transform((value): Record<string, number> => {
      if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
      const out: Record<string, number> = {};
      for (const [key, count] of Object.entries(value)) if (Number.isSafeInteger(count)) out[key] = count as number;
      return out;
    });

const blockSchema = z.object({
  name: str(),
  marker: str(),
  bytes: int(),
  estimated_tokens: int(),
  own_bytes: int(),
  own_estimated_tokens: int(),
});

const sectionSchema = z.object({
  cached: bool(),
  signature: str(),
  bytes: int(),
  estimated_tokens: int(),
  blocks: listOf(blockSchema),
});

const messageSummarySchema = z.object({
  id: str(),
  role: str(),
  name: str(),
  bytes: int(),
  part_count: int(),
  tool_call_count: int(),
  has_tool_result: bool(),
  tool_result_count: int(),
  tool_names: stringList().catch([]),
  part_types: counts(),
  text_bytes: int(),
  estimated_tokens: int(),
});

const historySchema = z.object({
  stable_message_count: int(),
  turn_message_count: int(),
  total_message_count: int(),
  bytes: int(),
  estimated_tokens: int(),
  first_message_id: str(),
  last_message_id: str(),
  role_counts: counts(),
  recent_messages: listOf(messageSummarySchema),
});

/** A missing or broken part reads as empty: not cached, zeros, no blocks. */
const orEmpty = <T extends z.ZodType>(schema: T) =>
  z
    .unknown()
    .optional()
    .transform((value): z.output<T> => {
      const parsed = schema.safeParse(value ?? {});
      return parsed.success ? parsed.data : schema.parse({});
    });

export const contextCacheDiagnosticSchema = z.object({
  system_prompt_prefix: orEmpty(sectionSchema),
  loaded_skills: orEmpty(sectionSchema),
  session_execution_context: orEmpty(sectionSchema),
  generated_turn_context: orEmpty(sectionSchema),
  retrieved_long_term_memory: orEmpty(sectionSchema),
  loaded_skills_signature: str(),
  history: orEmpty(historySchema),
  last_user_message: z
    .unknown()
    .optional()
    .transform((value) => {
      const parsed = value ? messageSummarySchema.safeParse(value) : null;
      return parsed?.success ? parsed.data : null;
    }),
});

export type ContextCacheDiagnostic = z.output<typeof contextCacheDiagnosticSchema>;
export type ContextCacheSection = z.output<typeof sectionSchema>;
export type ContextCacheBlock = z.output<typeof blockSchema>;
export type ContextCacheHistory = z.output<typeof historySchema>;
export type ContextCacheMessage = z.output<typeof messageSummarySchema>;

export function readContextCacheDiagnostic(data: unknown): ContextCacheDiagnostic {
  return contextCacheDiagnosticSchema.parse(typeof data === "object" && data !== null ? data : {});
}

export const contextCacheDiagnosticQuery = (sessionId: string) => ({
  queryKey: sessionQueryKeys.contextCacheDiagnostic(sessionId),
  queryFn: async () => {
    try {
      return readContextCacheDiagnostic(
        await consoleApi.requestJSON(`/sessions/${encodeURIComponent(sessionId)}/context-cache-diagnostic`),
      );
    } catch (error) {
      // A read-only view polled every 2 s: a failure shows as "nothing cached", never as a toast.
      markErrorShown(error);
      throw error;
    }
  },
  // Each answer is compared with the last one field by field and the parts that did not change keep
  // their objects (the query's structural sharing), so the popover is not redrawn every 2 s.
  ...visibilityGatedPolling<ContextCacheDiagnostic>(CONTEXT_CACHE_POLL_MS),
  staleTime: 0,
});

export function useContextCacheDiagnostic(sessionId: string, enabled: boolean) {
  return useQuery({ ...contextCacheDiagnosticQuery(sessionId), enabled: enabled && isRealSessionId(sessionId) });
}
