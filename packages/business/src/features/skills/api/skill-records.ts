// Shapes of the skill records the server sends. Absent or null fields take their defaults;
// integers accept numbers or decimal strings.
import { z } from "zod";
import { defaulted, flag, integer, list, map, oneOf, record, text } from "../../../validation/record";

export const skillIdSchema = z.string().brand<"SkillId">();
export type SkillId = z.output<typeof skillIdSchema>;
export const submissionIdSchema = z.string().brand<"SkillSubmissionId">();
export type SubmissionId = z.output<typeof submissionIdSchema>;

export const skillCardSchema = record({
  name: text(),
  description: text(),
  icon: text(),
  language: text(),
});

const summaryShape = {
  skill_id: skillIdSchema,
  card: skillCardSchema,
  allowed_actions: list(z.string()),
  internal: flag(),
  meta: map(z.unknown()),
  owner_user_id: text(),
  source_path: text(),
  status: text(),
  summary_status: text("available"),
};

export const skillSummarySchema = record({ ...summaryShape, asset_count: integer() });
export type SkillSummary = z.output<typeof skillSummarySchema>;

export const skillDetailSchema = record({ ...summaryShape, assets_path: list(z.string()), content: text() });
export type SkillDetail = z.output<typeof skillDetailSchema>;

/** What list and detail rows share. */
export type SkillRecord = SkillSummary | SkillDetail;

export const skillListSchema = z
  .array(skillSummarySchema)
  .nullish()
  .transform((value) => value ?? []);

export const nullableSkillDetailSchema = skillDetailSchema.nullable();

export const submissionSchema = record({
  id: submissionIdSchema,
  operation: z.string(),
  owner_user_id: z.string(),
  skill_id: skillIdSchema,
  private_skill_id: text(),
  skill_name: text(),
  description: text(),
  status: oneOf(["pending", "approved", "rejected"], "pending").catch("pending"),
  submitted_version: integer(),
  rejection_reason: text(),
  reviewer_user_id: text(),
  snapshot_path: text(),
  source_hash: text(),
  source_path: text(),
  created_at: integer(),
  updated_at: integer(),
  reviewed_at: integer(),
});
export type SkillSubmission = z.output<typeof submissionSchema>;

export const reviewResultSchema = record({
  skill: skillDetailSchema.nullish().transform((value) => value ?? null),
  submission: submissionSchema,
});
export type ReviewResult = z.output<typeof reviewResultSchema>;

export const importResultSchema = record({
  operation: z.string(),
  skill_name: z.string(),
  skill_path: z.string(),
  name: text(),
  description: text(),
  skill_id: text(),
  public_skill_id: text(),
  version: integer(),
  overwrite_required: flag(),
  created_session_id: text(),
  main_session_id: text(),
  meta: map(z.unknown()),
});
export type ImportResult = z.output<typeof importResultSchema>;

export const createRequestResultSchema = defaulted(
  record({
    created_session_id: text(),
    main_session_id: text(),
  }),
);
export type CreateRequestResult = z.output<typeof createRequestResultSchema>;

export const directoryEntrySchema = record({
  path: z.string(),
  type: z.enum(["directory", "file"]),
  name: text(),
  kind: text(),
  description: text(),
  size: integer(),
  updated_at: integer(),
  downloadable: flag(),
  previewable: flag(),
  meta: map(z.unknown()),
});
export type DirectoryEntry = z.output<typeof directoryEntrySchema>;

export const directoryListingSchema = record({
  path: text("."),
  entries: list(directoryEntrySchema),
});
export type DirectoryListing = z.output<typeof directoryListingSchema>;

export const fileContentSchema = record({
  preview_kind: z.enum(["text", "html", "markdown", "image", "pdf", "docx", "spreadsheet", "binary"]),
  text: text(),
  name: text(),
  path: text(),
  media_type: text(),
  size: integer(),
  updated_at: integer(),
  truncated: flag(),
  downloadable: flag(),
  sheets: list(record({ name: text(), rows: list(z.array(z.string())) })),
});
export type SkillFileContent = z.output<typeof fileContentSchema>;

/** A skill id as a path segment. */
export const skillPath = (id: SkillId | string) => `/skills/${encodeURIComponent(id)}`;
