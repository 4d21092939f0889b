// GET /admin/models: the saved model profiles.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { list, parseRecord } from "../../../validation/record";
import { modelProfileSchema } from "./model-profile";

const modelListSchema = list(modelProfileSchema);

export const listModels = () =>
  consoleApi.requestJSON("/admin/models").then((data) => parseRecord(modelListSchema, data));

export const modelsQuery = () => queryOptions({ queryKey: consoleQueryKeys.adminModels(), queryFn: listModels });

export const useModels = (enabled: boolean) => useQuery({ ...modelsQuery(), enabled });
