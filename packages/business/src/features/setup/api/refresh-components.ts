// POST /admin/file-processing/components/refresh: probes the components again.
import { consoleApi } from "../../../api/console-api";
import { parseRuntimeComponents } from "./runtime-components";

export const refreshComponents = () =>
  consoleApi.requestJSON("/admin/file-processing/components/refresh", undefined, "POST").then(parseRuntimeComponents);
