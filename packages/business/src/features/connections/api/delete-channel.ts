// DELETE /connector-channels/{userConnectorId} (the answer is not read).
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { segment, type UserConnectorId } from "./connection-records";
import { invalidateChannels } from "./list-channels";

export async function deleteChannel(id: UserConnectorId) {
  await consoleApi.requestJSON(`/connector-channels/${segment(id)}`, undefined, "DELETE");
}

export function useDeleteChannel() {
  const client = useQueryClient();
  return useMutation({ mutationFn: deleteChannel, onSuccess: () => invalidateChannels(client) });
}
