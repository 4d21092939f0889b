// GET /admin/file-processing/components.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRuntimeComponents } from "./runtime-components";

export const listComponents = () =>
  consoleApi.requestJSON("/admin/file-processing/components").then(parseRuntimeComponents);

export const componentsQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.fileProcessingComponents(), queryFn: listComponents });

export const useComponents = (enabled: boolean) => useQuery({ ...componentsQuery(), enabled });
