// POST /setup/root-dir (public): confirms the data directory; the reply replaces the cached state.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseSetupState } from "./setup-state";

export const saveRootDir = (rootDir: string) =>
  consoleApi.requestPublicJSON("/setup/root-dir", { root_dir: rootDir }, "POST").then(parseSetupState);

export function useSaveRootDir() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: saveRootDir,
    onSuccess: (state) => client.setQueryData(consoleQueryKeys.systemSetup(), state),
  });
}
