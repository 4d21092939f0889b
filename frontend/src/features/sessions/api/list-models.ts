// GET /models: the models a session may run on (loaded while the capability drawer is open). The
// agents page caches the same list under the same key, in the same shape.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { flag, text } from "@orvane/business/validation/record";

const modelSchema = z.object({ model_name: text(), description: text(), is_default: flag() });
const listSchema = z
  .array(z.unknown())
  .nullish()
  .transform((items) =>
    (items ?? []).flatMap((item) => {
      const parsed = modelSchema.safeParse(item);
      return parsed.success ? [parsed.data] : [];
    }),
  );

export const modelListQuery = () =>
  queryOptions({
    queryKey: sessionQueryKeys.models(),
    queryFn: async () => listSchema.parse(await consoleApi.requestJSON("/models")),
  });

export const useModelList = (enabled: boolean) => useQuery({ ...modelListQuery(), enabled });
