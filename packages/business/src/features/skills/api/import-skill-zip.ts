// POST /skills/import: uploads a skill zip (multipart `file`, `overwrite`) and reports progress.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { errorForFailedStatus, errorForUnwrapFailure, invalidResponseError, networkError } from "../../../api/console-api-error";
import { unwrapEnvelope } from "../../../api/envelope";
import { apiTransport } from "../../../api/transport";
import { parseRecord } from "../../../validation/record";
import { invalidateSessionLists, invalidateSkillList } from "./invalidate";
import { importResultSchema } from "./skill-records";

export interface ZipImportInput {
  file: File;
  overwrite: boolean;
  /** 0..1 while the bytes go up */
  onProgress?: (fraction: number) => void;
}

function parseJSON(text: string): unknown {
  try {
    return text === "" ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

// fetch reports no upload progress, so the upload goes through XMLHttpRequest with the
// same headers and the same reading of the reply as every other call.
export async function importSkillZip({ file, overwrite, onProgress }: ZipImportInput) {
  const headers = await consoleApi.buildAuthenticatedHeaders(true, false);
  const form = new FormData();
  form.append("file", file, file.name);
  form.append("overwrite", overwrite ? "true" : "false");
  const { status, text } = await new Promise<{ status: number; text: string }>((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open("POST", apiTransport.resolveURL("/skills/import"));
    headers.forEach((value, key) => request.setRequestHeader(key, value));
    request.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) onProgress?.(event.loaded / event.total);
    };
    request.onload = () => resolve({ status: request.status, text: request.responseText });
    request.onerror = () => reject(networkError(new Error("upload failed")));
    request.onabort = () => reject(networkError(new Error("upload aborted")));
    request.send(form);
  });
  const body = parseJSON(text);
  if (status < 200 || status >= 300) consoleApi.raise(errorForFailedStatus(status, body));
  if (body === undefined) throw invalidResponseError(status);
  let payload: unknown;
  try {
    payload = unwrapEnvelope(body);
  } catch (failure) {
    consoleApi.raise(errorForUnwrapFailure(status, body, failure));
  }
  onProgress?.(1);
  return parseRecord(importResultSchema, payload);
}

export function useImportSkillZip() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: importSkillZip,
    onSuccess: (result) => (result.overwrite_required ? undefined : Promise.all([invalidateSessionLists(client), invalidateSkillList(client)])),
  });
}
