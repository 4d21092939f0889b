// GET /me/preferences through the cache (mePreference), without retry; an empty reply reads as no record.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { userPreferenceSchema, type UserPreference } from "./user-preference";

export const readPreferenceRecord = (): Promise<UserPreference | null> =>
  consoleApi
    .requestJSON("/me/preferences")
    .then((data) => (data === null || data === undefined ? null : parseRecord(userPreferenceSchema, data)));

export const preferenceQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.mePreference(), queryFn: readPreferenceRecord, retry: false });

export const usePreference = () => useQuery(preferenceQuery());
