// GET /me/approval-policy: the user's personal approval policy, a JSON object kept whole.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import type { Policy } from "../model/policy";

export function asPolicy(value: unknown): Policy {
  if (typeof value !== "object" || value === null || Array.isArray(value))
    throw new Error("approval policy: not a JSON object");
  return value as Policy;
}

export async function getMyPolicy(): Promise<Policy> {
  return asPolicy(await consoleApi.requestJSON("/me/approval-policy"));
}

export const myPolicyQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.userApprovalPolicyConfig(), queryFn: getMyPolicy });

export const useMyPolicy = () => useQuery(myPolicyQuery());
