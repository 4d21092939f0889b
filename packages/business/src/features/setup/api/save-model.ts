// POST /admin/models: saves a profile; invalidates the model list, the me state and the session models.
// Not a TanStack mutation: its variables would keep the API key in the mutation cache.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { sessionQueryKeys } from "../../../query/session-query-keys";
import { parseRecord } from "../../../validation/record";
import { modelProfileSchema, type ModelProfile } from "./model-profile";
import { testModel } from "./test-model";

export const saveModel = (profile: ModelProfile) =>
  consoleApi.requestJSON("/admin/models", profile, "POST").then((data) => parseRecord(modelProfileSchema, data));

/** The model step's submit: test first, save only when the test passed. */
export function useTestAndSaveModel(): (profile: ModelProfile) => Promise<ModelProfile> {
  const client = useQueryClient();
  return useCallback(
    async (profile) => {
      await testModel(profile);
      const saved = await saveModel(profile);
      await Promise.all([
        client.invalidateQueries({ queryKey: consoleQueryKeys.adminModels() }),
        client.invalidateQueries({ queryKey: consoleQueryKeys.meState() }),
        client.invalidateQueries({ queryKey: sessionQueryKeys.models() }),
      ]);
      return saved;
    },
    [client],
  );
}
