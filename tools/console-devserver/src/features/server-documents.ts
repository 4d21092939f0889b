// Test pages the server itself returns under /api/ (only with --control): a document a navigation
// opens there, as a single sign-on page is, with forms of each encoding that post back to an echo
// address. The echo records what reached the server, so a test can tell which of the document's
// requests the host let through; the control call `server-documents` lists them.
import { htmlReply } from "../http.ts";
import type { Feature, FeatureContext } from "./registry.ts";

const escapeHTML = (s: string) =>
  s.replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!);

interface Received {
  method: string;
  content_type: string;
  body: string;
}

function form(id: string, enctype: string): string {
  return `<form id="${id}" method="post" action="server-document/echo" enctype="${enctype}">
<input type="hidden" name="form" value="${id}"><input name="note" value="hello"><button type="submit">${id}</button></form>`;
}

const documentPage = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Server document</title></head><body>
<h1>Server document</h1>
${form("text-form", "text/plain")}
${form("urlencoded-form", "application/x-www-form-urlencoded")}
${form("multipart-form", "multipart/form-data")}
</body></html>`;

export const serverDocumentsFeature: Feature = {
  name: "server-documents",
  register(ctx: FeatureContext) {
    if (!ctx.options.control) return;
    const received: Received[] = [];
    ctx.route("GET", "/testing/server-document", () => htmlReply(documentPage), "public");
    ctx.route(
      "POST",
      "/testing/server-document/echo",
      ({ req, body }) => {
        const text = Buffer.isBuffer(body) ? body.toString("utf8") : body === undefined ? "" : new URLSearchParams(body as Record<string, string>).toString();
        const entry = { method: req.method ?? "", content_type: String(req.headers["content-type"] ?? ""), body: text };
        received.push(entry);
        return htmlReply(
          `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Received</title></head><body><pre id="echo">${escapeHTML(JSON.stringify(entry))}</pre></body></html>`,
        );
      },
      "public",
    );
    ctx.control("POST", "server-documents", () => ({ received }));
  },
};
