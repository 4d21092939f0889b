// GET /admin/models/provider-types: the provider types a profile may name.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { list, parseRecord, text } from "../../../validation/record";

const providerTypesSchema = list(z.object({ label: text(), value: text() }));
export type ProviderType = z.output<typeof providerTypesSchema>[number];

export const listProviderTypes = () =>
  consoleApi.requestJSON("/admin/models/provider-types").then((data) => parseRecord(providerTypesSchema, data));

export const providerTypesQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.adminModelProviderTypes(), queryFn: listProviderTypes });

export const useProviderTypes = (enabled: boolean) => useQuery({ ...providerTypesQuery(), enabled });
