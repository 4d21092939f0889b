// POST /admin/setup/complete: finishes the setup.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseSetupState } from "./setup-state";

export const completeSetup = () =>
  consoleApi.requestJSON("/admin/setup/complete", undefined, "POST").then(parseSetupState);

export function useCompleteSetup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: completeSetup,
    onSuccess: async (state) => {
      client.setQueryData(consoleQueryKeys.systemSetup(), state);
      await Promise.all([
        client.invalidateQueries({ queryKey: consoleQueryKeys.systemSetup() }),
        // refetched even while no page shows it, so the frame never sees the old "setup required"
        client.invalidateQueries({ queryKey: consoleQueryKeys.meState(), refetchType: "all" }),
      ]);
    },
  });
}
