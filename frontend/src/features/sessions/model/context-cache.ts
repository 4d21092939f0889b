// The context cache view's rules: when a section or the whole diagnostic has content, the rows the
// popover shows and the plain text the copy button writes.
import {
  CONTEXT_CACHE_SECTIONS,
  type ContextCacheBlock,
  type ContextCacheDiagnostic,
  type ContextCacheMessage,
  type ContextCacheSection,
  type ContextCacheSectionKey,
} from "../api/context-cache-diagnostic";
import type { Translate } from "../timeline-node";

export const SECTION_LABEL_KEYS: Record<ContextCacheSectionKey, string> = {
  system_prompt_prefix: "sessions.contextCache.systemPrompt",
  loaded_skills: "sessions.contextCache.loadedSkills",
  session_execution_context: "sessions.contextCache.executionContext",
  generated_turn_context: "sessions.contextCache.turnContext",
  retrieved_long_term_memory: "sessions.contextCache.longTermMemory",
};

export function sectionHasContent(section: ContextCacheSection): boolean {
  return section.cached || section.bytes > 0 || section.estimated_tokens > 0 || section.blocks.length > 0;
}

/** Anything to show: a section with content, history messages or a last user message. */
export function diagnosticHasContent(diagnostic: ContextCacheDiagnostic | null | undefined): boolean {
  if (!diagnostic) return false;
  if (CONTEXT_CACHE_SECTIONS.some((key) => sectionHasContent(diagnostic[key]))) return true;
  const history = diagnostic.history;
  return history.total_message_count > 0 || history.recent_messages.length > 0 || diagnostic.last_user_message !== null;
}

/** Counts above zero sorted by name, as "name:count" joined by " / ". */
export function countsText(counts: Readonly<Record<string, number>>): string {
  return Object.entries(counts)
    .filter(([, count]) => count > 0)
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([name, count]) => `${name}:${count}`)
    .join(" / ");
}

/** The block's own size is worth showing when it is a part of its size, not all of it. */
export const showsOwnSize = (block: ContextCacheBlock) => block.own_bytes > 0 && block.own_bytes < block.bytes;

export interface ContextCacheFormat {
  t: Translate;
  number: (value: number) => string;
}

const tokens = ({ t, number }: ContextCacheFormat, value: number) =>
  t("sessions.contextCache.tokens", { value: number(value) });
const bytes = ({ t, number }: ContextCacheFormat, value: number) =>
  t("sessions.contextCache.bytes", { value: number(value) });

export interface SectionRow {
  key: ContextCacheSectionKey;
  label: string;
  state: string;
  cached: boolean;
  tokens: string;
  bytes: string;
  blocks: { key: string; label: string; tokens: string; bytes: string; own: string }[];
}

export function sectionRows(diagnostic: ContextCacheDiagnostic, format: ContextCacheFormat): SectionRow[] {
  const { t, number } = format;
  return CONTEXT_CACHE_SECTIONS.map((key) => {
    const section = diagnostic[key];
    return {
      key,
      label: t(SECTION_LABEL_KEYS[key]),
      cached: section.cached,
      state: t(section.cached ? "sessions.contextCache.cached" : "sessions.contextCache.notCached"),
      tokens: tokens(format, section.estimated_tokens),
      bytes: bytes(format, section.bytes),
      blocks: section.blocks.map((block, index) => ({
        key: `${index}:${block.marker || block.name}`,
        label: block.marker || block.name,
        tokens: tokens(format, block.estimated_tokens),
        bytes: bytes(format, block.bytes),
        own: showsOwnSize(block)
          ? t("sessions.contextCache.ownSize", {
              tokens: number(block.own_estimated_tokens),
              bytes: number(block.own_bytes),
            })
          : "",
      })),
    };
  });
}

export interface HistoryLine {
  messages: string;
  roles: string;
  tokens: string;
  bytes: string;
  range: string;
}

export function historyLine(diagnostic: ContextCacheDiagnostic, format: ContextCacheFormat): HistoryLine {
  const { t, number } = format;
  const history = diagnostic.history;
  const roles = countsText(history.role_counts);
  return {
    messages: t("sessions.contextCache.messages", {
      total: number(history.total_message_count),
      stable: number(history.stable_message_count),
      turn: number(history.turn_message_count),
    }),
    roles: roles ? t("sessions.contextCache.roleCounts", { value: roles }) : "",
    tokens: tokens(format, history.estimated_tokens),
    bytes: bytes(format, history.bytes),
    range: t("sessions.contextCache.range", {
      first: history.first_message_id || "-",
      last: history.last_message_id || "-",
    }),
  };
}

/** The last user message as its parts: who, id, size, parts, tools and part types (the empty ones left out). */
export function lastUserParts(message: ContextCacheMessage, format: ContextCacheFormat): string[] {
  const { t, number } = format;
  const who = message.role && message.name ? `${message.role}:${message.name}` : message.role || "-";
  const parts = [
    who,
    message.id || "-",
    tokens(format, message.estimated_tokens),
    bytes(format, message.bytes),
    t("sessions.contextCache.parts", { value: number(message.part_count) }),
  ];
  if (message.tool_call_count > 0) {
    parts.push(t("sessions.contextCache.toolCalls", { value: number(message.tool_call_count) }));
  }
  if (message.tool_names.length > 0) parts.push(message.tool_names.join(" / "));
  if (message.has_tool_result) {
    const results = Math.max(1, message.tool_result_count);
    parts.push(t("sessions.contextCache.toolResults", { value: number(results) }));
  }
  const types = countsText(message.part_types);
  if (types) parts.push(types);
  return parts;
}

/** The copy button's text: the titles, each section and its blocks, the history and the last user message. */
export function contextCacheText(diagnostic: ContextCacheDiagnostic | null | undefined, format: ContextCacheFormat) {
  const { t } = format;
  const lines = [`${t("sessions.contextCache.title")} - ${t("sessions.contextCache.snapshot")}`];
  if (!diagnostic || !diagnosticHasContent(diagnostic)) {
    lines.push(t("sessions.contextCache.empty"));
    return lines.join("\n");
  }
  for (const row of sectionRows(diagnostic, format)) {
    lines.push(`${row.label}: ${row.state} ${row.tokens} ${row.bytes}`);
    for (const block of row.blocks) {
      lines.push(`  ${[block.label, block.tokens, block.bytes, block.own].filter(Boolean).join(" ")}`);
    }
  }
  const history = historyLine(diagnostic, format);
  lines.push(
    `${t("sessions.contextCache.history")}: ${[history.messages, history.roles, history.tokens, history.bytes].filter(Boolean).join(" ")}`,
  );
  lines.push(`  ${history.range}`);
  if (diagnostic.last_user_message) {
    lines.push(
      `${t("sessions.contextCache.lastUser")}: ${lastUserParts(diagnostic.last_user_message, format).join(" ")}`,
    );
  }
  return lines.join("\n");
}
