// POST /connector-channels: open a channel of a new kind (`connector_card_id`) or reopen one the
// user has (`user_connector_id`); only the given key is sent.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { openChannelResultSchema } from "./connection-records";
import { invalidateChannels } from "./list-channels";

export type OpenChannelRequest = { connector_card_id: string } | { user_connector_id: string };

export async function openChannel(request: OpenChannelRequest) {
  return parseRecord(openChannelResultSchema, await consoleApi.requestJSON("/connector-channels", request, "POST"));
}

export function useOpenChannel() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: openChannel,
    // a new channel brings a new dedicated session, named in the session list
    onSuccess: () =>
      Promise.all([
        invalidateChannels(client),
        client.invalidateQueries({ queryKey: consoleQueryKeys.sessionOptions(), exact: true }),
      ]),
  });
}
