/** Every HTTP call leaves the page relative to its own origin, below this path. */
export const API_BASE_PATH = "/api/v1";

export interface ApiTransport {
  /** "/api/v1" followed by `path` (which starts with "/"). */
  resolveURL(path: string): string;
  request(path: string, init?: RequestInit): Promise<Response>;
}

/** `fetchImpl` defaults to the platform fetch, looked up on each call. */
export function createApiTransport(fetchImpl?: typeof fetch): ApiTransport {
  return {
    resolveURL: (path) => `${API_BASE_PATH}${path}`,
    request: (path, init) => (fetchImpl ?? globalThis.fetch)(`${API_BASE_PATH}${path}`, init),
  };
}

export const apiTransport: ApiTransport = createApiTransport();
