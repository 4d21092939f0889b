// POST /me/preferences with the whole record; invalidates mePreference.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { saveUserPreference, type UserPreference } from "./user-preference";

export function useSavePreference() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (preference: UserPreference) => saveUserPreference(preference),
    onSuccess: () => client.invalidateQueries({ queryKey: consoleQueryKeys.mePreference() }),
  });
}
