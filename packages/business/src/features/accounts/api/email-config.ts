// The personal e-mail configuration record (GET and POST /me/email-config).
import { z } from "zod";
import { list, parseRecord, text } from "../../../validation/record";

export const TLS_MODES = ["", "starttls", "tls", "none"] as const;
export type TLSMode = (typeof TLS_MODES)[number];

const tlsMode = (fallback: TLSMode) =>
  z
    .enum(TLS_MODES)
    .nullish()
    .transform((value): TLSMode => value ?? fallback);

export const emailAccountSchema = z.object({
  id: text(),
  name: text(),
  address: text(),
  smtp_host: text(),
  smtp_tls_mode: tlsMode("starttls"),
  imap_host: text(),
  imap_tls_mode: tlsMode("tls"),
  password_secret_key: text(),
});
export type EmailAccount = z.output<typeof emailAccountSchema>;

export const emailConfigSchema = z.object({
  default_email_id: text(),
  items: list(emailAccountSchema),
});
export type EmailConfig = z.output<typeof emailConfigSchema>;

export const parseEmailConfig = (data: unknown): EmailConfig => parseRecord(emailConfigSchema, data ?? {});
