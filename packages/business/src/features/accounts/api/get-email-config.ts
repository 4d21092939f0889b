// GET /me/email-config, cached under emailConfig.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseEmailConfig } from "./email-config";

export const getEmailConfig = () => consoleApi.requestJSON("/me/email-config").then(parseEmailConfig);

export const emailConfigQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.emailConfig(), queryFn: getEmailConfig });

export const useEmailConfig = () => useQuery(emailConfigQuery());
