// POST /me/preferences with the whole record (queued with the language switch's writes); invalidates mePreference.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { queuePreferenceWrite } from "../../../i18n/preference-writes";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { saveUserPreference, type UserPreference } from "./user-preference";

export function useSavePreference() {
  const client = useQueryClient();
  return useMutation({
    // after a language switch's own write of the record, never in the middle of it
    mutationFn: (preference: UserPreference) => queuePreferenceWrite(() => saveUserPreference(preference)),
    onSuccess: () => client.invalidateQueries({ queryKey: consoleQueryKeys.mePreference() }),
  });
}
