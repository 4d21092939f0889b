// GET /approvals: the user's approval tickets.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { approvalTicketListSchema } from "./approval-records";

export async function listApprovals() {
  return parseRecord(approvalTicketListSchema, await consoleApi.requestJSON("/approvals"));
}

export const approvalListQuery = () => queryOptions({ queryKey: consoleQueryKeys.approvals(), queryFn: listApprovals });

export const useApprovalList = () => useQuery(approvalListQuery());
