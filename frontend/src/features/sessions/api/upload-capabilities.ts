// GET /files/upload-capabilities: formats and size limits, fetched once per page (a failure is
// tried again on the next use).
import { consoleApi } from "@orvane/business/api/console-api";
import { z } from "zod";
import { int, str } from "../wire-fields";
import type { UploadCapability } from "../model/composer-rules";

const capabilitySchema = z.object({
  kind: str(),
  extensions: z.preprocess((v) => v ?? [], z.array(z.string())),
  media_types: z.preprocess((v) => v ?? [], z.array(z.string())),
  max_source_bytes: int(),
});

let loaded: Promise<UploadCapability[]> | null = null;

export function loadUploadCapabilities(): Promise<UploadCapability[]> {
  loaded ??= consoleApi
    .requestJSON("/files/upload-capabilities")
    .then((data) => z.array(capabilitySchema).parse(data))
    .catch((error: unknown) => {
      loaded = null;
      throw error;
    });
  return loaded;
}
