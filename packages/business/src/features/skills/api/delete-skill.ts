// DELETE /skills/{id} (and the administrator's DELETE /admin/skills/{id}).
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { skillPath } from "./skill-records";

export async function deleteSkill(id: string, admin = false) {
  await consoleApi.requestJSON(`${admin ? "/admin" : ""}${skillPath(id)}`, undefined, "DELETE");
}

export function useDeleteSkill(admin = false) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => deleteSkill(id, admin),
    onSuccess: (_result, id) => {
      const list = admin ? consoleQueryKeys.adminSkills() : consoleQueryKeys.skills();
      const detail = admin ? consoleQueryKeys.adminSkillDetail(id) : consoleQueryKeys.skillDetail(id);
      client.removeQueries({ queryKey: detail });
      return client.invalidateQueries({ queryKey: list, exact: true });
    },
  });
}
