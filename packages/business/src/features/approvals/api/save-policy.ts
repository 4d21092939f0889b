// POST /me/approval-policy: saves the personal policy. The result goes into its query, then the
// policy, the personal tool lists and the selectable tools are invalidated (tools show the policy).
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import type { Policy } from "../model/policy";
import { asPolicy } from "./get-policy";

export async function saveMyPolicy(policy: Policy): Promise<Policy> {
  return asPolicy(await consoleApi.requestJSON("/me/approval-policy", policy, "POST"));
}

export function useSaveMyPolicy() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: saveMyPolicy,
    onSuccess: async (saved) => {
      const key = consoleQueryKeys.userApprovalPolicyConfig();
      client.setQueryData(key, saved);
      await Promise.all([
        client.invalidateQueries({ queryKey: key }),
        client.invalidateQueries({ queryKey: ["console", "tools", "personal"] }),
        client.invalidateQueries({ queryKey: consoleQueryKeys.selectableTools() }),
      ]);
    },
  });
}
