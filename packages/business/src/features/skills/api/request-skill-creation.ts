// POST /skills/create-request: asks a skill-writing agent to make a skill from a goal.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import { invalidateSessionLists, invalidateSkillList } from "./invalidate";
import { createRequestResultSchema } from "./skill-records";

export async function requestSkillCreation(goal: string) {
  return parseRecord(
    createRequestResultSchema,
    await consoleApi.requestJSON("/skills/create-request", { goal }, "POST"),
  );
}

export function useRequestSkillCreation() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: requestSkillCreation,
    onSuccess: () => Promise.all([invalidateSessionLists(client), invalidateSkillList(client)]),
  });
}
