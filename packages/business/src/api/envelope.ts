import { z } from "zod";

/** Text of an envelope failure that carries no message of its own. */
export const BUSINESS_FAILURE_TEXT = "业务请求失败";

const envelopeShape = z.looseObject({
  code: z.number(),
  message: z.string().nullish(),
  success: z.unknown().optional(),
});

export type ResponseEnvelope = z.output<typeof envelopeShape> & {
  payload?: unknown;
  data?: unknown;
  result?: unknown;
};

/** An object with a numeric `code`: the wrapper of every JSON reply of the server. */
export function isResponseEnvelope(body: unknown): body is ResponseEnvelope {
  return envelopeShape.safeParse(body).success;
}

/** The envelope's non-empty message, else "". */
export function envelopeMessage(body: unknown): string {
  return isResponseEnvelope(body) && typeof body.message === "string" ? body.message : "";
}

export function envelopeCode(body: unknown): number {
  return isResponseEnvelope(body) ? body.code : 0;
}

/**
 * Returns the data an envelope carries (payload, else data, else result).
 * Throws an Error when the body is not an envelope or reports a failure.
 */
export function unwrapEnvelope(body: unknown): unknown {
  const parsed = envelopeShape.safeParse(body);
  if (!parsed.success) throw new Error(z.prettifyError(parsed.error));
  const envelope = body as ResponseEnvelope;
  if (envelope.success === false || envelope.code !== 1) {
    throw new Error(envelopeMessage(envelope) || BUSINESS_FAILURE_TEXT);
  }
  return envelope.payload ?? envelope.data ?? envelope.result ?? undefined;
}

/** Reads a whole body as JSON; an empty or unreadable body is undefined. */
export async function readJSONBody(response: Response): Promise<unknown> {
  let raw: string;
  try {
    raw = await response.text();
  } catch {
    return undefined;
  }
  if (raw.trim() === "") return undefined;
  try {
    return JSON.parse(raw) as unknown;
  } catch {
    return undefined;
  }
}
