// POST /me/email-config: the whole configuration (an account left out is deleted); invalidates emailConfig.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseEmailConfig, type EmailConfig } from "./email-config";

export const saveEmailConfig = (config: EmailConfig) =>
  consoleApi.requestJSON("/me/email-config", config, "POST").then(parseEmailConfig);

export function useSaveEmailConfig() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: saveEmailConfig,
    onSuccess: () => client.invalidateQueries({ queryKey: consoleQueryKeys.emailConfig() }),
  });
}
