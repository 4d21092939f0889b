// POST /admin/setup/runtime-assets/install: starts (or continues) the installation on the server.
import { useIsMutating, useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { runtimeAssetsSchema, type SetupState } from "./setup-state";

export const installRuntimeAssets = () =>
  consoleApi
    .requestJSON("/admin/setup/runtime-assets/install", undefined, "POST")
    .then((data) => parseRecord(runtimeAssetsSchema, data));

const INSTALL_KEY = ["setup", "runtime-assets", "install"];

/** Whether an install request is on its way (anywhere on the page). */
export const useRuntimeInstallRequested = () => useIsMutating({ mutationKey: INSTALL_KEY }) > 0;

export function useInstallRuntimeAssets() {
  const client = useQueryClient();
  return useMutation({
    mutationKey: INSTALL_KEY,
    mutationFn: installRuntimeAssets,
    onSuccess: async (assets) => {
      client.setQueryData<SetupState>(consoleQueryKeys.systemSetup(), (state) =>
        state ? { ...state, runtime_assets: assets } : state,
      );
      await Promise.all([
        client.invalidateQueries({ queryKey: consoleQueryKeys.systemSetup() }),
        client.invalidateQueries({ queryKey: consoleQueryKeys.fileProcessingComponents() }),
      ]);
    },
  });
}
