// GET /tools: the tools a user may pick; the policy's rule editor offers their ids as suggestions.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { list, parseRecord, record, text } from "../../../validation/record";

const toolSchema = record({ id: text(), tool_id: text(), name: text(), display_name: text() });
const toolListSchema = list(toolSchema);
export type SelectableTool = z.output<typeof toolSchema>;

export async function listSelectableTools() {
  return parseRecord(toolListSchema, await consoleApi.requestJSON("/tools"));
}

export const selectableToolsQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.selectableTools(), queryFn: listSelectableTools });

export const useSelectableTools = (enabled: boolean) => useQuery({ ...selectableToolsQuery(), enabled });

/** One suggestion per distinct tool id: the display name with the id in parentheses when they differ; by label. */
export function toolSuggestions(tools: SelectableTool[]): { value: string; label: string }[] {
  const seen = new Map<string, string>();
  for (const tool of tools) {
    const id = (tool.tool_id || tool.id).trim();
    if (!id || seen.has(id)) continue;
    const name = (tool.display_name || tool.name).trim();
    seen.set(id, name && name !== id ? `${name} (${id})` : id);
  }
  return [...seen].map(([value, label]) => ({ value, label })).sort((a, b) => a.label.localeCompare(b.label));
}
