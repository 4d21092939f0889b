// The features the dev server runs, in registration order. A new feature: add its module under
// src/features/ and one line here.
import { accountFeature } from "./account.ts";
import { approvalsFeature } from "./approvals.ts";
import { authFeature } from "./auth.ts";
import { emailConfigFeature } from "./email-config.ts";
import { meFeature } from "./me.ts";
import { modelsFeature } from "./models.ts";
import type { Feature } from "./registry.ts";
import { serverDocumentsFeature } from "./server-documents.ts";
import { sessionsFeature } from "./sessions.ts";
import { setupFeature } from "./setup.ts";
import { tokenUsageFeature } from "./token-usage.ts";
import { workspaceFilesFeature } from "./workspace-files.ts";
import { skillsFeature } from "./skills.ts";
import { secretsFeature } from "./secrets.ts";
import { toolsFeature } from "./tools.ts";
import { expertsFeature } from "./experts.ts";
import { triggersFeature } from "./triggers.ts";
import { connectionsFeature } from "./connections.ts";
import { workGroupsFeature } from "./workgroups.ts";

export const features: Feature[] = [
  setupFeature,
  authFeature,
  meFeature,
  accountFeature,
  emailConfigFeature,
  modelsFeature,
  sessionsFeature,
  skillsFeature,
  workspaceFilesFeature,
  tokenUsageFeature,
  approvalsFeature,
  secretsFeature,
  toolsFeature,
  expertsFeature,
  triggersFeature,
  workGroupsFeature,
  connectionsFeature,
  serverDocumentsFeature,
];
