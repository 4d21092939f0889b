// POST /connector-channels/{userConnectorId}/auth/logout (the answer is not read).
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { segment, type UserConnectorId } from "./connection-records";
import { invalidateChannels } from "./list-channels";

export async function logoutChannel(id: UserConnectorId) {
  await consoleApi.requestJSON(`/connector-channels/${segment(id)}/auth/logout`, undefined, "POST");
}

export function useLogoutChannel() {
  const client = useQueryClient();
  return useMutation({ mutationFn: logoutChannel, onSuccess: () => invalidateChannels(client) });
}
