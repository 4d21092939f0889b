// Shapes of the approval tickets the server sends. Absent or null fields take their defaults.
import { z } from "zod";
import { defaulted, integer, list, record, requiredText, text } from "../../../validation/record";

export const approvalIdSchema = z.string().brand<"ApprovalId">();
export type ApprovalId = z.output<typeof approvalIdSchema>;

const previewSchema = record({
  detail: text(),
  command: text(),
  structure: text(),
  subject: text(),
  body_summary: text(),
  recipient: text(),
  working_dir: text(),
});

export const approvalTicketSchema = record({
  id: approvalIdSchema,
  session_id: requiredText(),
  tool_id: text(),
  intent: text(),
  status: text(),
  risk: text(),
  decision_scope: text(),
  resources: list(z.string()),
  host_allow: list(z.string()),
  expires_at: integer(),
  approval_ref: text(),
  approval_channel_id: text(),
  preview: defaulted(previewSchema),
});
export type ApprovalTicket = z.output<typeof approvalTicketSchema>;

export const approvalTicketListSchema = z
  .array(approvalTicketSchema)
  .nullish()
  .transform((v) => v ?? []);
