// POST /workspace/previews: publishes a workspace folder so that an HTML file can be shown live.
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { integer, oneOf, parseRecord, record, requiredText, text } from "../../../validation/record";
import { publishedPageURL, type PreviewPublication } from "../model/preview-path";

export const publicationSchema = record({
  id: requiredText(),
  url: requiredText(),
  root_path: text("."),
  entry: text(),
  mode: oneOf(["file", "spa"], "file"),
  title: text(),
  user_id: text(),
  created_at: integer(),
  expires_at: integer(),
});
export type Publication = z.output<typeof publicationSchema>;

export async function publishPreview(publication: PreviewPublication): Promise<Publication> {
  const body: Record<string, unknown> = {
    root_path: publication.rootPath,
    entry: publication.entry,
    mode: publication.mode,
    title: publication.title,
  };
  if (publication.ttlSeconds) body.ttl_seconds = publication.ttlSeconds;
  return parseRecord(publicationSchema, await consoleApi.requestJSON("/workspace/previews", body, "POST"));
}

/** Publishes and returns the address of the page to show. */
export async function publishedPageFor(publication: PreviewPublication): Promise<string> {
  const published = await publishPreview(publication);
  return publishedPageURL(published.url, publication.entry);
}
