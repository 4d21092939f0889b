// POST /me/profile: the display name; invalidates meState (the frame shows the new name).
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";

export const saveProfile = (nickname: string) =>
  consoleApi.requestJSON("/me/profile", { nickname: nickname.trim() }, "POST");

export function useSaveProfile() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: saveProfile,
    onSuccess: () => client.invalidateQueries({ queryKey: consoleQueryKeys.meState() }),
  });
}
