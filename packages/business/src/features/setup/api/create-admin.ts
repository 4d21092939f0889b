// POST /setup/admin (public): creates the first administrator; the reply replaces the cached state.
// Not a TanStack mutation: its variables would keep the password in the mutation cache.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseSetupState, type SetupState } from "./setup-state";

export const createAdmin = (userName: string, password: string) =>
  consoleApi.requestPublicJSON("/setup/admin", { user_name: userName, password }, "POST").then(parseSetupState);

export function useCreateAdmin(): (userName: string, password: string) => Promise<SetupState> {
  const client = useQueryClient();
  return useCallback(
    async (userName, password) => {
      const state = await createAdmin(userName, password);
      client.setQueryData(consoleQueryKeys.systemSetup(), state);
      return state;
    },
    [client],
  );
}
