// GET /setup (public): the server's first-run state, polled while the runtime assets install.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi, type ConsoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { visibilityGatedPolling } from "../../../query/polling";
import { defaulted, flag, integer, parseRecord, text } from "../../../validation/record";

export const runtimeAssetsSchema = z.object({
  ready: flag(),
  installing: flag(),
  progress: integer(),
  stage: text(),
  error: text(),
  revision: text(),
  updated_at: integer(),
});
export type RuntimeAssets = z.output<typeof runtimeAssetsSchema>;

export const setupStateSchema = z.object({
  completed: flag(),
  admin_required: flag(),
  root_dir: text(),
  root_dir_configured: flag(),
  root_dir_restart_required: flag(),
  root_dir_restart_command: text(),
  runtime_assets: defaulted(runtimeAssetsSchema),
  completed_at: integer(),
  completion_source: text(),
  setup_version: integer(1),
});
export type SetupState = z.output<typeof setupStateSchema>;

export const parseSetupState = (data: unknown): SetupState => parseRecord(setupStateSchema, data);

export function fetchSetupState(api: ConsoleApi = consoleApi): Promise<SetupState> {
  return api.requestPublicJSON("/setup").then(parseSetupState);
}

export const SETUP_POLL_MS = 1000;

export const setupStateQuery = () =>
  queryOptions({
    queryKey: consoleQueryKeys.systemSetup(),
    queryFn: () => fetchSetupState(),
    ...visibilityGatedPolling<SetupState>(SETUP_POLL_MS, (data) => data?.runtime_assets.installing === true),
  });

export const useSetupState = () => useQuery(setupStateQuery());
