// POST /admin/file-processing/components/actions/install: installs one component.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRuntimeComponents, type RuntimeComponents } from "./runtime-components";

export const installComponent = (capability: string) =>
  consoleApi
    .requestJSON("/admin/file-processing/components/actions/install", { capability }, "POST")
    .then(parseRuntimeComponents);

/** Puts each reply into the cache, then invalidates it. */
export function useComponentsUpdate(): (call: () => Promise<RuntimeComponents>) => Promise<RuntimeComponents> {
  const client = useQueryClient();
  return useCallback(
    async (call) => {
      const reply = await call();
      client.setQueryData(consoleQueryKeys.fileProcessingComponents(), reply);
      await client.invalidateQueries({ queryKey: consoleQueryKeys.fileProcessingComponents() });
      return reply;
    },
    [client],
  );
}
