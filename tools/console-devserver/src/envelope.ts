// The response envelope every JSON reply of the console API carries: `code` 1 is success, the data
// goes in `payload`; a failure carries a readable `message`.

export interface Envelope {
  code: number;
  message: string;
  success: boolean;
  payload?: unknown;
}

export function okEnvelope(payload: unknown, message = ""): Envelope {
  return { code: 1, message, success: true, payload: payload ?? null };
}

export function failEnvelope(message: string, code = 0): Envelope {
  return { code, message, success: false };
}

/** A failure a route handler throws; the server turns it into an HTTP status plus a failure envelope. */
export class ApiError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly code = 0,
  ) {
    super(message);
  }
}

export const badRequest = (message: string, code = 40000) => new ApiError(400, message, code);
export const unauthorized = (message = "authentication required") => new ApiError(401, message, 40100);
export const forbidden = (message = "not allowed") => new ApiError(403, message, 40300);
export const notFound = (message = "not found") => new ApiError(404, message, 40400);
/** A refusal inside a successful exchange (wrong password and the like): HTTP 200, envelope failure. */
export const refused = (message: string, code = 10001) => new ApiError(200, message, code);
