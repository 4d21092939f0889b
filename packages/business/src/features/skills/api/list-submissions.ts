// GET /admin/skills/submissions?status=: submissions waiting for review.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { submissionSchema } from "./skill-records";

const submissionListSchema = z
  .array(submissionSchema)
  .nullish()
  .transform((value) => value ?? []);

export async function listSubmissions(status?: string) {
  const query = status ? `?${new URLSearchParams({ status })}` : "";
  return parseRecord(submissionListSchema, await consoleApi.requestJSON(`/admin/skills/submissions${query}`));
}

export const submissionListQuery = (status = "pending") =>
  queryOptions({ queryKey: consoleQueryKeys.skillSubmissions(status), queryFn: () => listSubmissions(status) });

export const useSubmissionList = (enabled: boolean) => useQuery({ ...submissionListQuery("pending"), enabled });
