// The MCP dialog's form: turning its text fields into the request body, and back from a row.

export interface McpFormState {
  name: string;
  endpoint: string;
  apiKey: string;
  headersText: string;
}

export interface McpRequestBody {
  name: string;
  endpoint: string;
  api_key: string;
  headers: Record<string, string>;
}

export type McpFormError =
  | { key: "adminMcp.headerFormatError"; line: string }
  | {
      key:
        | "adminMcp.nameRequiredError"
        | "adminMcp.nameCharactersError"
        | "adminMcp.endpointRequiredError"
        | "adminMcp.endpointSchemeError"
        | "adminMcp.endpointCredentialsError"
        | "adminMcp.apiKeyCharactersError";
    };

export type McpBuildResult = { ok: true; body: McpRequestBody } | { ok: false; error: McpFormError };

export const EMPTY_MCP_FORM: McpFormState = { name: "", endpoint: "", apiKey: "", headersText: "" };

const HEADER_NAME = /^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/;
const CONTROL = /[\u0000-\u0008\u000a-\u001f\u007f]/;

/**
 * Parses the headers text: one header per line, split at whichever of "=" and ":" comes first.
 * Later lines overwrite earlier ones with the same name. A line without a name or value, with a name
 * that is no header name, or with control characters fails with that (trimmed) line.
 */
export function parseHeaderLines(
  text: string,
): { ok: true; headers: Record<string, string> } | { ok: false; line: string } {
  const headers: Record<string, string> = {};
  if (!text.trim()) return { ok: true, headers };
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (!line) continue;
    const eq = line.indexOf("=");
    const colon = line.indexOf(":");
    const at = eq < 0 ? colon : colon < 0 ? eq : Math.min(eq, colon);
    if (at <= 0) return { ok: false, line };
    const name = line.slice(0, at).trim();
    const value = line.slice(at + 1).trim();
    if (!name || !value || !HEADER_NAME.test(name) || CONTROL.test(value)) return { ok: false, line };
    headers[name] = value;
  }
  return { ok: true, headers };
}

/**
 * Builds the request from the form. The endpoint must be an http(s) address; everything is only
 * configuration for the server, which does the connecting: nothing here is ever run or opened.
 * `requireName` is false for a probe, which needs no name.
 */
export function buildMcpRequest(form: McpFormState, requireName = true): McpBuildResult {
  const name = form.name.trim();
  const endpoint = form.endpoint.trim();
  const apiKey = form.apiKey.trim();
  const headers = parseHeaderLines(form.headersText);
  if (!headers.ok) return { ok: false, error: { key: "adminMcp.headerFormatError", line: headers.line } };
  if (requireName && !name) return { ok: false, error: { key: "adminMcp.nameRequiredError" } };
  if (CONTROL.test(name) || name.includes("/")) return { ok: false, error: { key: "adminMcp.nameCharactersError" } };
  if (!endpoint) return { ok: false, error: { key: "adminMcp.endpointRequiredError" } };
  let url: URL;
  try {
    url = new URL(endpoint);
  } catch {
    return { ok: false, error: { key: "adminMcp.endpointSchemeError" } };
  }
  if (url.protocol !== "http:" && url.protocol !== "https:")
    return { ok: false, error: { key: "adminMcp.endpointSchemeError" } };
  if (url.username || url.password) return { ok: false, error: { key: "adminMcp.endpointCredentialsError" } };
  if (CONTROL.test(apiKey)) return { ok: false, error: { key: "adminMcp.apiKeyCharactersError" } };
  return { ok: true, body: { name, endpoint, api_key: apiKey, headers: headers.headers } };
}

/** The form of an existing row: headers sorted by name in locale order, "name=value" per line. */
export function mcpFormFromRow(
  row: { name: string; endpoint: string; api_key: string; headers: Record<string, string> },
  locale?: string,
): McpFormState {
  const headersText = Object.keys(row.headers)
    .sort((a, b) => a.localeCompare(b, locale))
    .map((name) => `${name}=${row.headers[name]}`)
    .join("\n");
  return { name: row.name, endpoint: row.endpoint, apiKey: row.api_key, headersText };
}
