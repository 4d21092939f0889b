// Multipart uploads with progress. fetch reports no upload progress, so these go through
// XMLHttpRequest with the headers and the reply reading of every other call. The browser sends a
// picked file from disk as it goes; nothing here reads the file into memory.
import { consoleApi } from "./console-api";
import { errorForFailedStatus, errorForUnwrapFailure, invalidResponseError, networkError } from "./console-api-error";
import { unwrapEnvelope } from "./envelope";
import { apiTransport } from "./transport";

export interface UploadProgress {
  loaded: number;
  total: number;
}

function parseJSON(text: string): unknown {
  try {
    return text === "" ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** POSTs `form` to `path` and returns the envelope's data; `signal` aborts the upload. */
export async function uploadForm(
  path: string,
  form: FormData,
  options: { onProgress?: (progress: UploadProgress) => void; signal?: AbortSignal } = {},
): Promise<unknown> {
  const headers = await consoleApi.buildAuthenticatedHeaders(true, false);
  const { status, text } = await new Promise<{ status: number; text: string }>((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open("POST", apiTransport.resolveURL(path));
    headers.forEach((value, key) => request.setRequestHeader(key, value));
    request.upload.onprogress = (event) => {
      if (event.lengthComputable) options.onProgress?.({ loaded: event.loaded, total: event.total });
    };
    request.onload = () => resolve({ status: request.status, text: request.responseText });
    request.onerror = () => reject(networkError(new Error("upload failed")));
    request.onabort = () => reject(networkError(new Error("upload aborted")));
    options.signal?.addEventListener("abort", () => request.abort(), { once: true });
    request.send(form);
  });
  const body = parseJSON(text);
  if (status < 200 || status >= 300) consoleApi.raise(errorForFailedStatus(status, body));
  if (body === undefined) throw invalidResponseError(status);
  try {
    return unwrapEnvelope(body);
  } catch (failure) {
    return consoleApi.raise(errorForUnwrapFailure(status, body, failure));
  }
}
